// Renders the main window's content to PNG files: MainWindowSheet <folder>.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "Kelvo/Views/MainWindow/MainTopBar.hpp"
#include "Kelvo/Views/MainWindow/SearchField.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::mainwindowsheet {
namespace {

using testing::day;
using testing::shanghaiDate;

// setUp runs before the view is built and has to be callable, so a scene without data passes an
// empty lambda. act may be left empty, and then nothing is done to the view.
struct Scene {
    const char* name;
    std::function<void(testing::ViewsHarness&)> setUp;
    // After the view exists: what the user did.
    std::function<void(testing::ViewsHarness&, EventListView&)> act;
};

void someDays(testing::ViewsHarness& harness) {
    harness.store.add(day("妈妈生日", shanghaiDate(1960, 3, 5), Recurrence::yearly));
    // Kept in a variable because its id is needed again for the pin below.
    const Event trip = day("去海边", shanghaiDate(2026, 5, 1), Recurrence::none, "带护照", DisplayStyle::ring);
    harness.store.add(trip);
    harness.store.add(day("结婚纪念日", shanghaiDate(2018, 10, 1), Recurrence::yearly, "", DisplayStyle::bar));
    harness.store.add(day("周会", shanghaiDate(2026, 3, 2), Recurrence::weekly));
    harness.store.add(day("搬家", shanghaiDate(2026, 2, 14), Recurrence::none, "", DisplayStyle::percent));
    harness.store.add(day("毕业典礼", shanghaiDate(2025, 6, 28)));
    harness.pins.pinned = trip.id();
}

const std::vector<Scene> scenes{
    {"upcoming", someDays, {}},
    {"banners",
     [](testing::ViewsHarness& harness) {
         someDays(harness);
         // The banner numbers are set directly, with no conflicting or duplicate days behind them
         // in the store.
         harness.conflicts.groups = 2;
         harness.conflicts.duplicates = 1;
         harness.conflicts.unsupported = 1;
         harness.guard.message = QStringLiteral("正在确认 iCloud 账户…");
     },
     {}},
    {"past", someDays, [](testing::ViewsHarness& harness, EventListView&) { harness.router.setFilter(QStringLiteral("past")); }},
    {"empty", [](testing::ViewsHarness&) {}, {}},
    {"no-results", someDays,
     [](testing::ViewsHarness&, EventListView& view) { view.topBar()->search()->field()->setText(QStringLiteral("没有这个")); }},
};

void render(const Scene& scene, bool dark, const QDir& folder) {
    // A new harness for each picture keeps one scene's days, filter and banners out of the next.
    // It is declared before the window so that it is destroyed after it, as the view inside was
    // built on harness.services.
    testing::ViewsHarness harness;
    scene.setUp(harness);
    QWidget window;
    KEnv env;
    env.dark = dark;
    // The same zone the sample dates are made in, so the computer's own zone does not shift the
    // days.
    env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
    KEnv::install(&window, env);
    auto* view = new EventListView(harness.services);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout gives the view to the window, which deletes it at the end of this function.
    layout->addWidget(view);
    window.resize(760, 630);
    window.show();
    // Calling an empty std::function throws, hence the test. settle() comes after the action so
    // that its effect is in the picture.
    if (scene.act) scene.act(harness, *view);
    testing::settle();
    // The banners scene in dark becomes main-window-banners-dark.png.
    const QString file = folder.filePath(QStringLiteral("main-window-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    window.grab().save(file);
}

}  // namespace
}  // namespace kelvo::mainwindowsheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main-window-sheet"));
    // The path "." makes the folder itself, with any parents it lacks.
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::mainwindowsheet::scenes) {
        // Five scenes in two appearances make ten pictures.
        for (const bool dark : {false, true}) kelvo::mainwindowsheet::render(scene, dark, folder);
    }
    return 0;
}

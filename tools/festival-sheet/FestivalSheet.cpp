// Renders the festival library to PNG files: FestivalSheet <folder>.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include "FestivalFixtures.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/Festivals/FestivalImporter.hpp"
#include "Kelvo/Views/Festivals/FestivalPickerView.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::festivalsheet {
namespace {

using testing::festivals::shanghai;
using testing::festivals::utcDate;

// Draws the festival library once for each scene in light and dark. A render call starts a new
// harness at 2026-01-01, stores the scene's kept rows as events, opens the library, then picks the
// section and types the search before grabbing the window. The rows are stored before the query
// and view are made, so the library opens with those days already kept.
struct Scene {
    const char* name;
    FestivalSection section;
    const char* search;
    // Rows whose days are kept before the library opens.
    std::vector<const char*> kept;
};

// The search 分 matches two solar terms, 春分 and 秋分, and just the first is kept, so a kept and an
// unkept row stand together.
const std::vector<Scene> scenes{
    {"lunar", FestivalSection::lunar, "", {"春节", "中秋节"}},
    {"solar", FestivalSection::solar, "", {}},
    {"commemoration", FestivalSection::commemoration, "", {}},
    {"terms", FestivalSection::terms, "", {"清明"}},
    {"terms-search", FestivalSection::terms, "分", {"春分"}},
    {"no-match", FestivalSection::lunar, "没有这样的节日", {}},
};

// Looks for the name among the festivals first and then among the solar terms. A festival match
// ends the search even if no event could be made from it, and a name found in neither adds
// nothing.
void keep(testing::ViewsHarness& harness, const std::vector<Festival>& rows, const char* name) {
    for (const Festival& row : rows) {
        if (row.name == name) {
            if (auto made = FestivalImporter::event(row, harness.clock.now(), shanghai())) harness.store.add(*made);
            return;
        }
    }
    if (const auto term = SolarTerm::matching(name)) {
        if (auto made = FestivalImporter::event(*term, harness.clock.now(), shanghai())) harness.store.add(*made);
    }
}

void render(const Scene& scene, bool dark, const QDir& folder) {
    testing::ViewsHarness harness(utcDate(2026, 1, 1));
    harness.clock.advance(utcDate(2026, 1, 1), shanghai(), true);
    const auto rows = testing::festivals::shippedFestivals();
    for (const char* name : scene.kept) keep(harness, rows, name);
    QWidget window;
    KEnv env;
    env.dark = dark;
    env.timeZone = [] { return shanghai(); };
    env.overlayAvailableSize = QSizeF(760, 700);
    KEnv::install(&window, env);
    EventQuery query(harness.store, harness.clock);
    auto* view = new FestivalPickerView(harness.services, query, rows);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.show();
    testing::settle();
    view->model().setSection(scene.section);
    // An empty search leaves the field alone. The text is UTF-8 Chinese, so it needs fromUtf8.
    if (*scene.search) view->searchField()->setText(QString::fromUtf8(scene.search));
    testing::settle();
    // Fitted after the section and search have changed the rows, and settled again so the grab
    // shows the final size.
    window.adjustSize();
    testing::settle();
    const QString file = folder.filePath(QStringLiteral("festival-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    window.grab().save(file);
}

}  // namespace
}  // namespace kelvo::festivalsheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("festival-sheet"));
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::festivalsheet::scenes) {
        // The kept days are added anew for each appearance, since every render call has its own
        // store.
        for (const bool dark : {false, true}) kelvo::festivalsheet::render(scene, dark, folder);
    }
    return 0;
}

// Renders a day's page to PNG files: DetailSheet <folder>.
#include <optional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include "DetailFixtures.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Views/Detail/EventDetailView.hpp"

namespace kelvo::detailsheet {
namespace {

using testing::day;
using testing::shanghaiDate;

// Each scene is an event drawn on its detail page in light and dark, one PNG per pair. The scenes
// are built first, then main hands each one to render twice. A render call builds its own harness,
// stores the event there, pins it if asked, and opens the page on the stored reference, so no
// state passes from one picture to the next. The window must be shown and settled before it is
// grabbed.
struct Scene {
    const char* name;
    Event event;
    std::optional<Date> occurrence;
    bool pinned = false;
};

// Works on its own copy, so the caller's event stays as it was. The arguments 9, 5, 3 mean 09:05,
// three days ahead.
Event reminded(Event event, int hour, int minute, int advance) {
    event.setReminderEnabled(true);
    event.setReminderHour(hour);
    event.setReminderMinute(minute);
    event.setReminderAdvanceDays(advance);
    return event;
}

std::vector<Scene> scenes() {
    // The solar term is set on a one-off day here, so the page is drawn with a term but no
    // recurrence.
    Event term = day("清明踏青", shanghaiDate(2026, 4, 5), Recurrence::none, "", DisplayStyle::percent);
    term.setSolarTerm(SolarTerm::qingming);
    Event birthday = reminded(day("妈妈生日", shanghaiDate(1965, 3, 1), Recurrence::yearly,
                                  "记得订蛋糕，提前一周问问她想去哪家餐厅。\n第二行备注。", DisplayStyle::bar),
                              9, 5, 3);
    // Set before the list is built, because birthday is copied into two scenes: the pinned one
    // with no chosen occurrence, and the one opened on 2025-03-01.
    birthday.setPresetIcon(EventIcon::birthday);
    return {
        {"text", reminded(day("去海边旅行", shanghaiDate(2026, 5, 1), Recurrence::none, "带上相机", DisplayStyle::text), 8, 0, 0),
         std::nullopt},
        {"bar", birthday, std::nullopt, true},
        {"ring", day("结婚纪念日", shanghaiDate(2018, 10, 8), Recurrence::yearly, "", DisplayStyle::ring), std::nullopt},
        {"percent", term, std::nullopt},
        {"picked-past", birthday, shanghaiDate(2025, 3, 1)},
        {"no-next-date", day("很远很远的一天，名字也很长很长很长很长很长很长很长很长很长", shanghaiDate(2200, 1, 1), Recurrence::none, " ", DisplayStyle::bar),
         std::nullopt},
    };
}

void render(const Scene& scene, bool dark, const QDir& folder) {
    // Declared before the window, so it is destroyed after it and outlives the page that uses its
    // services and actions.
    testing::DetailHarness harness;
    const EventReference shown = harness.add(scene.event);
    // Pinned before the page is built, so the page finds the pin in place when it opens.
    if (scene.pinned) harness.pins.set(shown->id());
    QWidget window;
    KEnv env;
    env.dark = dark;
    env.timeZone = [] { return testing::shanghai(); };
    KEnv::install(&window, env);
    // The main window's themed background, which the page lies on.
    QPalette background = window.palette();
    background.setColor(QPalette::Window, themeColor(env.theme, ThemeColorSlot::background, dark));
    window.setPalette(background);
    // Makes Qt fill the window with the palette's Window colour before the children paint.
    window.setAutoFillBackground(true);
    auto* host = new KOverlayHost(new EventDetailView(harness.services, harness.actions, shown, scene.occurrence));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    // A fixed size, so a long name or note has to fit the same page as a short one.
    window.resize(720, 760);
    window.show();
    testing::settle();
    const QString file = folder.filePath(QStringLiteral("detail-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    window.grab().save(file);
}

}  // namespace
}  // namespace kelvo::detailsheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("detail-sheet"));
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::detailsheet::scenes()) {
        for (const bool dark : {false, true}) kelvo::detailsheet::render(scene, dark, folder);
    }
    return 0;
}

// Renders the repair overlays to PNG files: RepairSheet <folder>.
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include "ConflictFixtures.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionView.hpp"
#include "Kelvo/Views/Repair/DuplicateResolutionView.hpp"
#include "Kelvo/Views/Repair/TrashView.hpp"
#include "TrashFixtures.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::repairsheet {
namespace {

using testing::day;
using testing::shanghaiDate;

// The order of the fields is the order of use: setUp fills the harness, view builds the widget
// from it, and act works on that widget once it is on show. Only act may be empty.
struct Scene {
    const char* name;
    std::function<void(testing::ViewsHarness&)> setUp;
    std::function<QWidget*(testing::ViewsHarness&)> view;
    // After the view is shown: what the user did.
    std::function<void(QWidget&)> act;
};

// These three return a widget without a parent. The layout in render() hands it to the window,
// which deletes it.
QWidget* conflicts(testing::ViewsHarness& harness) { return new ConflictResolutionView(harness.services); }
QWidget* duplicates(testing::ViewsHarness& harness) { return new DuplicateResolutionView(harness.services); }
QWidget* trash(testing::ViewsHarness& harness) { return new TrashView(harness.services); }

// 春节 as three computers saw it: this one's, another's with a note and an image, and a purge.
void threeVersions(testing::ViewsHarness& harness) {
    // One id for all three payloads makes them versions of the same day rather than three days.
    const UUID id = UUID::random();
    EventSyncPayload mine = testing::versionOf(id);
    EventSyncPayload theirs = testing::versionOf(id);
    // The differences from mine: a note, a reminder at 9:05 three days ahead, the ring style and
    // an image. The open full version has these to show.
    theirs.note = "和爸妈一起回老家，记得提前订票。";
    theirs.reminderEnabled = true;
    theirs.reminderHour = 9;
    theirs.reminderMinute = 5;
    theirs.reminderAdvanceDays = 3;
    theirs.displayStyleRaw = "ring";
    // The image is held for this payload before candidateOf() below is given it.
    testing::holdImage(harness.store, theirs, testing::pngBytes(128, 128));
    EventSyncPayload purged = testing::versionOf(id, "");
    purged.purged = true;
    // Passing the store's own device marks the first candidate as this computer's. The other two
    // go without one.
    harness.conflicts.conflictList.push_back(ConflictGroup(
        id, {testing::candidateOf(mine, harness.store.device), testing::candidateOf(theirs), testing::candidateOf(purged)}));
}

void groupOfThree(testing::ViewsHarness& harness) {
    std::vector<Event> group;
    // The three share name, date and recurrence, and only the middle one has a note. The ids come
    // from the separate day() calls.
    for (const char* note : {"", "带上红包", ""}) {
        Event member = day("春节", shanghaiDate(2027, 2, 6), Recurrence::yearly, note);
        harness.store.add(member);
        group.push_back(member);
    }
    // The group is put in the list by hand, so the scene does not depend on duplicates being
    // searched for in the store.
    harness.conflicts.duplicateList.push_back(group);
}

void fiveTrashed(testing::ViewsHarness& harness) {
    int hour = 9;
    for (const char* name : {"妈妈生日", "去海边", "结婚纪念日", "周会", "搬家"}) {
        // The hour moves on with each name, from 9 to 13, so the five have different times on the
        // same date.
        harness.store.add(testing::trashedDay(name, shanghaiDate(2026, 3, 5, hour++)));
    }
}

// Looks buttons up by object name, so that name has to match the one the view gives them. Hidden
// buttons are passed over and the first visible one is clicked, leaving the others closed. With no
// match the view stays as it is.
void openFirstFullVersion(QWidget& view) {
    for (auto* button : view.findChildren<QAbstractButton*>(QStringLiteral("fullVersionDisclosure"))) {
        if (button->isVisible()) {
            button->click();
            return;
        }
    }
}

const std::vector<Scene> scenes{
    {"conflicts-empty", [](testing::ViewsHarness&) {}, conflicts, {}},
    {"conflicts-three-versions", threeVersions, conflicts, openFirstFullVersion},
    {"duplicates-empty", [](testing::ViewsHarness&) {}, duplicates, {}},
    {"duplicates-group-of-three", groupOfThree, duplicates, {}},
    {"trash-empty", [](testing::ViewsHarness&) {}, trash, {}},
    {"trash-five-days", fiveTrashed, trash, {}},
};

void render(const Scene& scene, bool dark, const QDir& folder) {
    // Outlives the window declared below, whose view was built on harness.services.
    testing::ViewsHarness harness;
    scene.setUp(harness);
    QWidget window;
    KEnv env;
    env.dark = dark;
    env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
    // A fixed room for the overlay, so its size does not come from the screen the tool runs on.
    env.overlayAvailableSize = QSizeF(700, 600);
    KEnv::install(&window, env);
    // Built after setUp, so the view finds the harness already filled.
    QWidget* view = scene.view(harness);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.show();
    testing::settle();
    if (scene.act) scene.act(*view);
    testing::settle();
    // No size is set by hand: the window takes the size its content asks for. This has to follow
    // the action, since opening a full version changes that size, and the settle() after it lets
    // the new layout take effect before the grab.
    window.adjustSize();
    testing::settle();
    // The first scene in light becomes repair-conflicts-empty-light.png.
    const QString file = folder.filePath(QStringLiteral("repair-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    window.grab().save(file);
}

}  // namespace
}  // namespace kelvo::repairsheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("repair-sheet"));
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::repairsheet::scenes) {
        // Six scenes in two appearances make twelve pictures.
        for (const bool dark : {false, true}) kelvo::repairsheet::render(scene, dark, folder);
    }
    return 0;
}

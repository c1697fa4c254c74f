// Renders the month calendar to PNG files: MonthSheet <folder>.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include "CalendarFixtures.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Views/Calendar/CalendarDayCell.hpp"
#include "Kelvo/Views/Calendar/EventCalendarView.hpp"

namespace kelvo::monthsheet {
namespace {

using testing::day;
using testing::shanghaiDate;

// The width is the same for all scenes, so the height is what decides how much room the calendar
// gets.
struct Scene {
    const char* name;
    int height;
    // After the view is shown: what the user did.
    std::function<void(EventCalendarView&)> act;
};

// The window's background, as the root view lays it behind the calendar.
class Backdrop : public QWidget {
protected:
    // The environment is looked up at paint time, through the one render() installed on this
    // window, so light and dark pages need no state here.
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
    }
};

// The dates are chosen around March 2026. The 12th holds three days: the party, the check-up and
// the monthly rent that began on 12 January. The 6th holds none, as the weekly meeting falls on
// the 2nd, 9th, 16th and so on. The two agenda scenes rely on this.
void someDays(testing::CalendarFixture& fixture) {
    fixture.add(day("妈妈生日", shanghaiDate(1960, 3, 5), Recurrence::yearly));
    fixture.add(day("去海边", shanghaiDate(2026, 3, 5)));
    fixture.add(day("周会", shanghaiDate(2026, 3, 2), Recurrence::weekly));
    Event term = day("春分", shanghaiDate(2026, 3, 20), Recurrence::solarTerm);
    // Set before add, so the day already has its term when the fixture gets it.
    term.setSolarTerm(SolarTerm::chunfen);
    fixture.add(term);
    Event birthday = day("小林的生日派对和一个很长很长的名字", shanghaiDate(2026, 3, 12));
    birthday.setPresetIcon(EventIcon::birthday);
    fixture.add(birthday);
    fixture.add(day("交房租", shanghaiDate(2026, 1, 12), Recurrence::monthly));
    fixture.add(day("体检", shanghaiDate(2026, 3, 12)));
    fixture.add(day("结婚纪念日", shanghaiDate(2018, 3, 28), Recurrence::yearly));
}

void openDay(EventCalendarView& view, int dayOfMonth) {
    for (CalendarDayCell* cell : view.cells()) {
        // The number alone could also match a cell that belongs to a neighbouring month, so
        // isInMonth is tested too. If no cell matches, nothing is clicked.
        if (cell->cell().isInMonth && cell->cell().day == dayOfMonth) cell->click();
    }
}

// The first three scenes differ in height alone. The other three share a height of 700 and differ
// in what is clicked.
const std::vector<Scene> scenes{
    {"regular", 860, {}},
    {"compact", 520, {}},
    {"tight", 430, {}},
    {"agenda", 700, [](EventCalendarView& view) { openDay(view, 12); }},
    {"agenda-empty", 700, [](EventCalendarView& view) { openDay(view, 6); }},
    {"chooser", 700, [](EventCalendarView& view) { view.titleButton()->click(); }},
};

void render(const Scene& scene, bool dark, const QDir& folder) {
    // Declared before the window and so destroyed after it, because the view holds the fixture's
    // services and a binding to its month.
    testing::CalendarFixture fixture;
    someDays(fixture);
    Backdrop window;
    KEnv env;
    env.dark = dark;
    env.timeZone = [] { return testing::shanghaiZone(); };
    KEnv::install(&window, env);
    auto* view = new EventCalendarView(fixture.harness.services, fixture.month.binding());
    // The snapshot is taken after someDays() has filled the fixture.
    view->apply(fixture.snapshot(), {});
    auto* host = new KOverlayHost(view);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    window.setGeometry(400, 300, 860, scene.height);
    window.show();
    // The view is laid out before the action clicks in it, and settled again afterwards so that an
    // opened panel has its place before positions are read.
    testing::settle();
    if (scene.act) scene.act(*view);
    testing::settle();
    testing::settle();

    // The window, then every open panel where it stands, on a canvas holding them all.
    std::vector<QWidget*> panels;
    // Starts as the window and grows to take in each visible panel. With a frameless window at
    // 400,300 of 860 by 700 and a panel at 380,900 of 300 by 200, the canvas starts at 380,300 and
    // measures 880 by 800.
    QRect canvas = window.frameGeometry();
    for (const KOverlayEntry& entry : host->store().entries()) {
        QWidget* panel = host->store().window(entry.id);
        // An entry may have no window or a hidden one, and neither belongs in the picture.
        if (!panel || !panel->isVisible()) continue;
        panels.push_back(panel);
        canvas |= QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    }
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    // The canvas is a bounding rectangle, so it can have corners that neither the window nor a
    // panel covers. These stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Taking away the canvas corner turns screen positions into image positions: in the example
    // above the window is drawn at 20,0. Panels follow in the order of the entries, so they lie
    // over the window.
    painter.drawPixmap(window.mapToGlobal(QPoint(0, 0)) - canvas.topLeft(), window.grab());
    for (QWidget* panel : panels) painter.drawPixmap(panel->mapToGlobal(QPoint(0, 0)) - canvas.topLeft(), panel->grab());
    painter.end();
    const QString file = folder.filePath(QStringLiteral("month-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    // qFatal ends the program, so a picture that cannot be written stops the run.
    if (!image.save(file)) qFatal("cannot write %s", qPrintable(file));
}

}  // namespace
}  // namespace kelvo::monthsheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("month-sheet"));
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::monthsheet::scenes) {
        for (const bool dark : {false, true}) kelvo::monthsheet::render(scene, dark, folder);
    }
    return 0;
}

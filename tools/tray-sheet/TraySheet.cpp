/*
 * Draws the tray item's labels and the menu bar panel to PNG files without showing a window. Both
 * parts read a MenuBarLabelModel fed by sourcesOf(), which answers with sample days, a fixed
 * moment and UTC, so the labels do not change with the day the tool is run. A model has to be
 * refreshed before its state is used. The status sheets paint what the presenter returns for each
 * day and style, while the panels are widgets rendered into an image, once in light and once in
 * dark.
 */
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Services/MenuBar/MenuBarLabelPresenter.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "Kelvo/Views/MenuBar/MenuBarPanelStandIn.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "KelvoPlatform/Tray/PanelTint.hpp"

namespace {

using namespace kelvo;

// Noon, twelve hours after the midnight that day() counts from.
const Date now = *parseInternetDateTime("2025-01-01T12:00:00Z");

// Places the target and the start around midnight of 1 January 2025. With 30 ahead and 10 back
// they are 31 January 2025 and 22 December 2024, so 10 of 40 days have passed by that midnight.
// UTC has no clock changes, so a day is exactly 86400 seconds.
std::shared_ptr<Event> day(std::string name, int ahead, int back, DisplayStyle style) {
    auto made = std::make_shared<Event>(Date(0));
    made->setName(std::move(name));
    made->setTargetDate(parseInternetDateTime("2025-01-01T00:00:00Z")->addingTimeInterval(ahead * 86400.0));
    made->setStartDate(parseInternetDateTime("2025-01-01T00:00:00Z")->addingTimeInterval(-back * 86400.0));
    made->setDisplayStyle(style);
    return made;
}

// The days are captured by value, because the model calls these functions after this one has
// returned. Sort mode, pin and thumbnail answer with nothing.
MenuBarLabelModel::Sources sourcesOf(std::vector<EventReference> days) {
    return {
        .activeEvents = [days] { return days; },
        .now = [] { return now; },
        .sortMode = [] { return std::optional<std::string>(); },
        .timeZone = [] { return TimeZone::utc(); },
        .pinnedID = [] { return std::optional<UUID>(); },
        .thumbnail = [](const std::string&, double, double) { return std::optional<QImage>(); },
    };
}

// One row per day, one column per style, each item drawn as a panel would: the tinted image, then
// the title, at four times the size.
QImage statusSheet(bool darkPanel) {
    // The first row has no days at all, to show the label for that case. The second has a long
    // name, to show how much of it fits.
    const std::vector<std::vector<EventReference>> rows{
        {},
        {day("一二三四五六七八九十十一", 12, 30, DisplayStyle::text)},
        {day("春节", 30, 10, DisplayStyle::ring)},
        {day("旅行", 20, 20, DisplayStyle::bar)},
        {day("考试", 30, 10, DisplayStyle::percent)},
    };
    const QStringList styles{QStringLiteral("compact"), QStringLiteral("daysOnly"), QStringLiteral("iconOnly")};
    const QColor panel = darkPanel ? QColor(0x24, 0x24, 0x24) : QColor(0xEE, 0xEE, 0xEE);
    const QColor tint = darkPanel ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x20, 0x20, 0x20);
    const int cellWidth = 240;
    const int cellHeight = 28;
    // Three columns and five rows give 1440 by 280 pixels. With the ratio of 2 the painter works
    // in 720 by 140.
    QImage sheet(cellWidth * styles.size() * 2, cellHeight * int(rows.size()) * 2, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(2);
    sheet.fill(panel);
    QPainter painter(&sheet);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(tint);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        MenuBarLabelModel model(sourcesOf(rows[row]));
        // Each row has a model of its own, refreshed here so that state() and eventIcon() below
        // reflect this row's days.
        model.refresh();
        for (qsizetype column = 0; column < styles.size(); ++column) {
            const MenuBarLabel label = MenuBarLabelPresenter::present(model.state(), styles[column], model.eventIcon());
            QPointF at(column * cellWidth + 8, row * cellHeight + 4);
            if (label.image) {
                // A template image is coloured with the panel's text colour, as a panel would do.
                // Other images keep their own colours.
                const QImage image = label.image->isTemplate ? PanelTint::tinted(label.image->pixels, tint)
                                                             : label.image->pixels;
                // Centres the image in the 20-unit line the title uses: one 16 high is moved down
                // by 2.
                const QRectF target(at.x(), at.y() + (20 - label.image->size.height()) / 2, label.image->size.width(),
                                    label.image->size.height());
                painter.drawImage(target, image);
                // The title starts where the image ends, or at the left margin when there is no
                // image.
                at.rx() += label.image->size.width();
            }
            painter.drawText(QRectF(at, QSizeF(cellWidth, 20)), Qt::AlignLeft | Qt::AlignVCenter, label.title);
        }
    }
    painter.end();
    // Twice the pixels of a sheet that already has two per unit makes the four times. The default
    // scaling does not smooth, so single pixels stay visible as squares.
    return sheet.scaled(sheet.size() * 2);
}

void save(const QImage& image, const QDir& folder, const QString& name) {
    const QString file = folder.filePath(name);
    if (!image.save(file)) qFatal("cannot write %s", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Unlike a missing subfolder, which is created below, a missing argument ends the run.
    if (argc < 2) qFatal("usage: TraySheet <folder>");
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));

    save(statusSheet(false), folder, QStringLiteral("status-light.png"));
    save(statusSheet(true), folder, QStringLiteral("status-dark.png"));

    // A folder of its own for the theme store, so the user's themes are neither read nor changed.
    // It is removed at the end.
    const std::filesystem::path themesFolder = std::filesystem::temp_directory_path() / "kelvo-tray-sheet-themes";
    std::filesystem::create_directories(themesFolder);
    UserDefaults defaults;
    SystemEvents events;
    ThemeStore themes(themesFolder, defaults);
    AppClock clock(now, TimeZone::utc(), defaults, events);
    MenuBarLabelModel labels(sourcesOf({day("春节", 12, 30, DisplayStyle::ring)}));
    // One refresh is enough, as both panels show the same label.
    labels.refresh();
    for (const bool dark : {false, true}) {
        // Appearance and background are declared before the surface, which makes them outlive it.
        // The callback writes to background by reference.
        SystemAppearance appearance(dark);
        QColor background;
        auto* content = new MenuBarPanelStandIn(labels, {.showMain = {}, .quit = {}, .onBackgroundChange = [&](QColor c) { background = c; }});
        AppSurface surface(content, {themes, defaults, clock, appearance});
        // The surface is never shown, so nothing else gives it a size.
        surface.resize(surface.sizeHint());
        QImage image(surface.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        // The colour comes from onBackgroundChange, so the fill has to wait until the content has
        // been built and put in its surface.
        image.fill(background);
        surface.render(&image);
        save(image, folder, dark ? QStringLiteral("panel-dark.png") : QStringLiteral("panel-light.png"));
    }
    std::filesystem::remove_all(themesFolder);
    return 0;
}

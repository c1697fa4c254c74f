// Draws every widget the host can place through the host's render command, the way a desktop shows
// them: each kind and size, light and dark, with days, in each fixed appearance, as the gallery's
// preview and without an archive. Adds one contact sheet per kind, and the gallery and the
// configuration dialogs as the host builds them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "BundleLoader.hpp"
#include "ConfigurationDialog.hpp"
#include "GalleryDialog.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "WidgetHost.hpp"
#include "WidgetPlacement.hpp"
#include "WidgetWindow.hpp"

namespace {

namespace fs = std::filesystem;

// 2025-03-08T02:15:00Z, the moment the timelines' examples use.
constexpr double nowSince1970 = 1741400100;
// The same moment as nowSince1970, in the form the render command takes. Both must change
// together: the archive's dates are counted from the number, while the cards are drawn for the
// text.
const QString nowText = QStringLiteral("2025-03-08T02:15:00Z");
const QString zoneText = QStringLiteral("Asia/Shanghai");
// Passed to the render command and used again in composeSheet() to turn the pixels of its images
// back into logical units.
constexpr int scale = 2;

// Gives the same id for the same number, so variants() can refer to a day that writeArchive()
// stored. The buffer holds 36 characters and the closing zero.
kelvo::UUID numbered(int number) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", number);
    return *kelvo::UUID::parse(text);
}

// The target is given as a distance from the fixed moment, with a negative number for the past.
// Fractions count too: 0.5 is 12 hours later, which takes 10:15 in Shanghai to 22:15 on the same
// day.
kelvo::WidgetEvent day(int number, std::string name, double days, kelvo::DisplayStyle style, std::string symbol,
                       std::string recurrence = "none") {
    kelvo::WidgetEvent event;
    event.id = numbered(number);
    event.name = std::move(name);
    event.targetDate = kelvo::Date::fromSecondsSince1970(nowSince1970 + days * 86'400);
    event.createdAt = kelvo::Date::fromSecondsSince1970(nowSince1970 - 40 * 86'400);
    event.recurrenceRaw = std::move(recurrence);
    event.displayStyle = style;
    event.symbol = std::move(symbol);
    return event;
}

// Stores the sample days that the render command, the gallery and the dialogs read. Number 2 has
// to stay in this list and number 99 out of it, because variants() uses them as a day that exists
// and one that does not.
void writeArchive(const fs::path& dataHome) {
    using kelvo::DisplayStyle;
    std::vector<kelvo::WidgetEvent> days{
        day(1, "妈妈的生日", 12, DisplayStyle::ring, "birthday", "yearly"),
        day(2, "毕业旅行：去看海，一起走过长长的海岸线", 104, DisplayStyle::bar, "travel"),
        day(3, "结婚纪念日", 73, DisplayStyle::text, "anniversary", "yearly"),
        day(4, "戒烟", -186, DisplayStyle::percent, "health"),
        day(5, "考试", 0.5, DisplayStyle::percent, "study"),
        day(6, "还房贷", 7, DisplayStyle::bar, "repayment", "monthly:fixedDay"),
        day(7, "立春", 332, DisplayStyle::ring, "term_lichun", "yearly"),
        day(8, "猫咪到家", 30, DisplayStyle::text, "pet", "yearly"),
    };
    // Index 2 is the day numbered 3.
    days[2].pinned = true;
    // The folders below the data home have to match the place where the widgets look for their
    // archive, or they would be drawn as if there were none.
    const fs::path folder = dataHome / "kelvo-app-groups" / KELVO_WIDGETS_APP_GROUP / "Library" /
                            "Application Support" / "Widgets";
    kelvo::WidgetArchiveStore::write(
        kelvo::WidgetArchive(days, kelvo::Date::fromSecondsSince1970(nowSince1970), zoneText.toStdString(),
                             zoneText.toStdString(), kelvo::SortMode::daysAsc, kelvo::ThemeTokens::fallback(),
                             kelvo::ThemeTokens::fallback()),
        folder);
}

// One way to draw a widget. The arguments are added to those common to all renders, and
// withArchive decides which data home the command gets.
struct Variant {
    QString name;
    QStringList arguments;
    bool withArchive = true;
};

// Compact JSON stays on one line and goes to the process as a single argument. QProcess starts the
// program without a shell, so the quotes need no escaping.
QString valuesArgument(const QJsonObject& values) {
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Derives the pictures from the widget's own parameters, changing one parameter at a time and
// leaving the others unset. A widget with a choice of three options, a boolean and a day parameter
// gets the plain variant, two for the choice, one for the boolean and two for the day, then the
// preview and the one without an archive: eight in all.
std::vector<Variant> variants(const kelvo::WidgetBundle::Descriptor& descriptor) {
    std::vector<Variant> list{{QStringLiteral("days"), {}}};
    for (const auto& parameter : descriptor.schema.parameters) {
        if (parameter.type == kelvo::WidgetBundle::Parameter::Type::choice) {
            for (const auto& [value, title] : parameter.options) {
                // The default choice is skipped, since the plain "days" variant passes no values
                // and already shows it.
                if (value == parameter.defaultValue.toString()) continue;
                list.push_back({parameter.key + QLatin1Char('-') + value,
                                {QStringLiteral("--values"), valuesArgument({{parameter.key, value}})}});
            }
        } else if (parameter.type == kelvo::WidgetBundle::Parameter::Type::boolean) {
            list.push_back({parameter.key, {QStringLiteral("--values"), valuesArgument({{parameter.key, true}})}});
        } else {
            // A parameter that is neither a choice nor a boolean is treated as the pick of a day,
            // stored with its id and name. Number 2 is in the archive.
            const QJsonObject chosen{{QStringLiteral("id"), QString::fromStdString(numbered(2).uuidString())},
                                     {QStringLiteral("name"), QStringLiteral("毕业旅行")}};
            // Number 99 is not in the archive, so this is the case of a widget whose chosen day no
            // longer exists.
            const QJsonObject removed{{QStringLiteral("id"), QString::fromStdString(numbered(99).uuidString())},
                                      {QStringLiteral("name"), QStringLiteral("旧日子")}};
            list.push_back({parameter.key + QStringLiteral("-chosen"),
                            {QStringLiteral("--values"), valuesArgument({{parameter.key, chosen}})}});
            list.push_back({parameter.key + QStringLiteral("-removed"),
                            {QStringLiteral("--values"), valuesArgument({{parameter.key, removed}})}});
        }
    }
    list.push_back({QStringLiteral("preview"), {QStringLiteral("--preview")}});
    list.push_back({QStringLiteral("no-archive"), {}, false});
    return list;
}

// Runs the host once for one picture and waits for it. True means that it ended within 60 seconds,
// did not crash and returned 0; a program that cannot be started gives false as well. On a timeout
// the QProcess destructor kills the process that is still running.
bool render(const QString& host, const QString& dataHome, const QStringList& arguments, const QString& out) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for this process alone, so that a single variant can point to the empty data home while
    // the rest of the program keeps the one with the archive.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    // The host's own messages appear in this program's output, next to the line that reports the
    // failed render.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(host, QStringList{QStringLiteral("render")} + arguments + QStringList{QStringLiteral("--out"), out});
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Cell {
    QString label;
    QString file;
};

// The least width of a cell, in logical units, which keeps a label over a narrow image from
// running into the next one.
constexpr int labelWidth = 180;

// Rows of images with their labels on a grey ground, at the images' own pixel density.
bool composeSheet(const std::vector<std::vector<Cell>>& rows, const QString& out) {
    // The rows are gone through twice, first to measure and then to draw, and both passes must add
    // up sizes in the same way or the sheet would be cut off. Images 340 and 728 pixels wide count
    // as 170 and 364 units; the first is raised to the label width, so the row takes 16 + 180 + 16
    // + 364 + 16 = 592 units.
    constexpr int gap = 16;
    constexpr int labelHeight = 22;
    int width = gap;
    int height = gap;
    for (const auto& row : rows) {
        int rowWidth = gap;
        int rowHeight = 0;
        for (const Cell& cell : row) {
            // An image that cannot be loaded has size zero, so its cell shows the label over an
            // empty space.
            const QImage image(cell.file);
            rowWidth += std::max(image.width() / scale, labelWidth) + gap;
            rowHeight = std::max(rowHeight, image.height() / scale);
        }
        width = std::max(width, rowWidth);
        height += labelHeight + rowHeight + gap;
    }
    QImage sheet(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(QColor(0x8A, 0x90, 0x96));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    int top = gap;
    for (const auto& row : rows) {
        int left = gap;
        int rowHeight = 0;
        for (const Cell& cell : row) {
            QImage image(cell.file);
            // Makes the painter place the image at its logical size, one image pixel to one sheet
            // pixel. Without it the image would be drawn at twice the size and overlap its
            // neighbours.
            image.setDevicePixelRatio(scale);
            painter.drawText(QPointF(left, top + 15), cell.label);
            painter.drawImage(QPointF(left, top + labelHeight), image);
            left += std::max(image.width() / scale, labelWidth) + gap;
            rowHeight = std::max(rowHeight, image.height() / scale);
        }
        top += labelHeight + rowHeight + gap;
    }
    painter.end();
    return sheet.save(out, "PNG");
}

// The events are handled after showing so that the widget is laid out before it is drawn.
// QWidget::grab() renders the widget itself and does not copy the screen, so other windows cannot
// cover it.
bool grab(QWidget& widget, const QString& out) {
    widget.show();
    QApplication::processEvents();
    return widget.grab().save(out, "PNG");
}

}  // namespace

// Exits with 2 for wrong arguments and with 1 when the setup or any single picture fails.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <KelvoWidgetHost> <output folder>\n", argv[0]);
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // Holds the archive, the configuration and the widget placements, and is deleted with its
    // contents when main() returns. The pictures go to the output folder instead.
    QTemporaryDir temporary;
    if (!temporary.isValid() || !QDir().mkpath(out.filePath(QStringLiteral("widgets")))) {
        std::fprintf(stderr, "could not make the folders\n");
        return 1;
    }
    const QString dataHome = temporary.filePath(QStringLiteral("data"));
    const QString emptyDataHome = temporary.filePath(QStringLiteral("empty"));
    // This data home exists but holds no archive, which is what the "no-archive" variant needs.
    QDir().mkpath(emptyDataHome);
    writeArchive(dataHome.toStdString());
    // The gallery's and the dialogs' bundles read the same archive as the render command.
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    // Like the data home, this is set before the bundles are loaded and the host is made, so that
    // configuration is looked up in the temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", temporary.filePath(QStringLiteral("config")).toLocal8Bit());

    kelvo::BundleLoader loader;
    loader.load(kelvo::BundleLoader::searchFolders());
    if (loader.bundles().empty()) {
        std::fprintf(stderr, "no widget bundle found\n");
        return 1;
    }
    // A failed picture is counted and the work goes on, so one run shows all the failures; the
    // count decides the exit code at the end.
    int failures = 0;
    for (kelvo::WidgetBundle* bundle : loader.bundles()) {
        for (const auto& descriptor : bundle->descriptors()) {
            std::vector<std::vector<Cell>> rows;
            // Each variant becomes one row of the sheet, with the light pictures of all families
            // first and the dark ones after them.
            for (const Variant& variant : variants(descriptor)) {
                std::vector<Cell> row;
                for (const QString& scheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                    for (const auto family : descriptor.families) {
                        // Kind, family, scheme and variant together keep the file names apart,
                        // since all the pictures share one folder.
                        const QString name = descriptor.kind + QLatin1Char('-') + kelvo::familyName(family) +
                                             QLatin1Char('-') + scheme + QLatin1Char('-') + variant.name;
                        const QString file = out.filePath(QStringLiteral("widgets/") + name + QStringLiteral(".png"));
                        const QStringList arguments =
                            QStringList{QStringLiteral("--kind"), descriptor.kind, QStringLiteral("--family"),
                                        kelvo::familyName(family), QStringLiteral("--scheme"), scheme,
                                        QStringLiteral("--now"), nowText, QStringLiteral("--tz"), zoneText,
                                        QStringLiteral("--scale"), QString::number(scale)} +
                            variant.arguments;
                        // A failed render adds no cell, so the later pictures of that row move to
                        // the left.
                        if (!render(host, variant.withArchive ? dataHome : emptyDataHome, arguments, file)) {
                            std::fprintf(stderr, "render failed: %s\n", qPrintable(name));
                            ++failures;
                            continue;
                        }
                        row.push_back({variant.name + QStringLiteral(" · ") + kelvo::familyName(family) +
                                           QStringLiteral(" · ") + scheme,
                                       file});
                    }
                }
                rows.push_back(std::move(row));
            }
            const QString sheet = out.filePath(descriptor.kind + QStringLiteral(".png"));
            if (!composeSheet(rows, sheet)) ++failures;
            std::printf("%s\n", qPrintable(sheet));
        }
    }

    // The host gets a clock that stands still at the same moment as the render command, and the
    // same zone, so its previews match the single pictures. Its placements are kept in the
    // temporary folder, and the callback for links does nothing.
    kelvo::WidgetHost widgetHost(
        loader.bundles(), kelvo::WidgetPlacementStore(temporary.filePath(QStringLiteral("widgets.json"))),
        {[] { return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(nowSince1970), Qt::UTC); }, zoneText.toUtf8(),
         [](const QUrl&) {}, false});
    widgetHost.start();
    for (const auto scheme : {kelvo::WidgetBundle::Scheme::light, kelvo::WidgetBundle::Scheme::dark}) {
        // The scheme is set before the gallery is built, and each turn makes a new gallery for it.
        widgetHost.setScheme(scheme);
        kelvo::GalleryDialog gallery(widgetHost);
        const QString name = scheme == kelvo::WidgetBundle::Scheme::light ? QStringLiteral("gallery-light.png")
                                                                           : QStringLiteral("gallery-dark.png");
        if (!grab(gallery, out.filePath(name))) ++failures;
    }
    // The list was checked above, so there is a first bundle. The dialogs are drawn for its
    // widgets alone, with the host still in the dark scheme that the loop above set last.
    kelvo::WidgetBundle* first = loader.bundles().front();
    for (const auto& descriptor : first->descriptors()) {
        // A dialog configures a widget that has been placed, so one is added first and its id
        // handed on. The first family is used, which requires each kind to offer at least one.
        const QString id = widgetHost.addWidget(first->bundleIdentifier(), descriptor.kind, descriptor.families.front());
        kelvo::ConfigurationDialog dialog(widgetHost, id);
        if (!grab(dialog, out.filePath(QStringLiteral("configuration-") + descriptor.kind + QStringLiteral(".png")))) {
            ++failures;
        }
    }
    std::printf("%s\n", qPrintable(out.absolutePath()));
    return failures == 0 ? 0 : 1;
}

// Renders the widget card in every kind and size, light and dark, empty, with a message and with
// days of each display style, into one PNG, each card on the container background a host would draw.
// Optional theme files (light, dark) replace the theme that follows the system.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardPainter.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetColor.hpp"

namespace {

using kelvo::WidgetAppearance;
using kelvo::WidgetCardKind;
using kelvo::WidgetCardSize;
using kelvo::WidgetDay;

// A host's widget sizes and the margin it keeps around the card.
constexpr qreal margin = 16;
// The sizes include the margin on both sides: a small widget of 170 by 170 leaves 138 by 138 for
// the card, a large one of 364 by 382 leaves 332 by 350.
QSizeF outerSize(WidgetCardSize size) {
    switch (size) {
    case WidgetCardSize::small: return {170, 170};
    case WidgetCardSize::medium: return {364, 170};
    case WidgetCardSize::large: return {364, 382};
    }
    return {};
}

// Returns the encoded bytes of a PNG, not an image, because that is the form iconData takes. The
// picture is wider than it is high, so it also shows how a card fits an icon that is not square.
std::string samplePNG() {
    QImage image(120, 80, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 120, 80);
    gradient.setColorAt(0, QColor(0xF2, 0x9E, 0x4C));
    gradient.setColorAt(1, QColor(0x8E, 0x3B, 0xC4));
    painter.fillRect(image.rect(), gradient);
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so no temporary file is needed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

WidgetDay day(int number, std::string name, std::string dateLabel, std::string symbol, kelvo::DisplayStyle style,
              kelvo::CountdownResult result, std::optional<double> progress) {
    // 24 characters of prefix, 12 digits and the closing zero make 37. The number 3 gives an id
    // ending in 000000000003, which parse() accepts; a number of more than 12 digits would not
    // fit.
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", number);
    return WidgetDay{*kelvo::UUID::parse(id), std::move(name), std::move(dateLabel), std::move(symbol),
                     std::nullopt, style, std::move(result), progress};
}

// The countdown results are written out by hand and not computed from the date labels, so the two
// need not agree with each other or with the date used in main(). In each result the first value
// is true just where the last number is negative, as in the 186 days with -186. A text that
// already holds its units, such as "3 个月 12 天", comes with an empty unit.
std::vector<WidgetDay> sampleDays() {
    using kelvo::DisplayStyle;
    std::vector<WidgetDay> days{
        day(1, "妈妈的生日", "2025年3月8日 星期六", "birthday", DisplayStyle::ring, {false, "12", "天", 12}, 0.967),
        day(2, "春节", "2025年1月29日", "festival", DisplayStyle::text, {false, "0", "天", 0}, std::nullopt),
        day(3, "毕业旅行：去看海，一起走过长长的海岸线", "2025年7月1日", "travel", DisplayStyle::bar,
            {false, "3 个月 12 天", "", 104}, 0.42),
        day(4, "戒烟", "2024年9月1日", "health", DisplayStyle::percent, {true, "186", "天", -186}, 0.125),
        day(5, "结婚纪念日", "2025年5月20日", "anniversary", DisplayStyle::text, {false, "1", "周", 7}, 0.8),
        day(6, "还房贷", "每月 15 日", "repayment", DisplayStyle::bar, {false, "4", "天", 4}, 0.87),
        day(7, "第一次见面", "2019年10月3日", "heart", DisplayStyle::text, {true, "5", "年", -1900}, std::nullopt),
        day(8, "立春", "2025年2月3日", "term_lichun", DisplayStyle::ring, {false, "23", "天", 23}, 0.3),
        day(9, "考试", "2025年6月7日", "study", DisplayStyle::percent, {false, "150", "天", 150}, 0.6),
        day(10, "猫咪到家", "2023年4月2日", "pet", DisplayStyle::text, {true, "600", "天", -600}, std::nullopt),
    };
    // Index 6 is the day numbered 7. It keeps its symbol "heart" as well, so it has both a symbol
    // and image data.
    days[6].iconData = samplePNG();
    return days;
}

// One line of the sheet: the same content is drawn for each look and size.
struct SheetRow {
    QString title;
    WidgetCardKind kind;
    std::vector<WidgetDay> days;
    std::optional<std::string> message;
};

// Returns nothing both when the file cannot be opened and when its text is not JSON or not a
// theme; the exception from parsing stops here, so the caller has one case to check.
std::optional<kelvo::ThemeTokens> readTheme(const char* path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    try {
        return kelvo::ThemeTokens::fromJson(kelvo::json::parse(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Exits with 2 for a wrong number of arguments, with 1 when a theme cannot be read or the sheet
// cannot be written, and with 0 otherwise.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <output.png> [<light-theme.json> <dark-theme.json>]\n", argv[0]);
        return 2;
    }
    // Without theme files both looks start from the same fallback tokens, and the difference comes
    // from the appearance passed along when colours are resolved.
    kelvo::ThemeTokens lightTheme = kelvo::ThemeTokens::fallback();
    kelvo::ThemeTokens darkTheme = kelvo::ThemeTokens::fallback();
    if (argc == 4) {
        const auto light = readTheme(argv[2]);
        const auto dark = readTheme(argv[3]);
        // Both files must be readable; a theme from a file is not combined with a fallback for the
        // other look.
        if (!light || !dark) {
            std::fprintf(stderr, "could not read the theme files\n");
            return 1;
        }
        lightTheme = *light;
        darkTheme = *dark;
    }

    const std::vector<WidgetDay> days = sampleDays();
    std::vector<SheetRow> rows{
        {QStringLiteral("day · no days"), WidgetCardKind::day, {}, std::nullopt},
        {QStringLiteral("day · message"), WidgetCardKind::day, days, "这个日子已移除或移入回收站。"},
    };
    // The first four indices cover ring, text, bar and percent in that order, and index 6 is the
    // day with image data.
    for (std::size_t index : {0u, 1u, 2u, 3u, 6u}) {
        rows.push_back({QStringLiteral("day · ") + QString::fromStdString(days[index].name), WidgetCardKind::day,
                        {days[index]}, std::nullopt});
    }
    rows.push_back({QStringLiteral("agenda · no days"), WidgetCardKind::agenda, {}, std::nullopt});
    rows.push_back({QStringLiteral("agenda · 10 days"), WidgetCardKind::agenda, days, std::nullopt});

    const std::vector<WidgetCardSize> sizes{WidgetCardSize::small, WidgetCardSize::medium, WidgetCardSize::large};
    const std::vector<WidgetAppearance> appearances{WidgetAppearance::light, WidgetAppearance::dark};
    constexpr qreal gap = 20;
    constexpr qreal titleHeight = 28;
    qreal sheetWidth = gap;
    // Six columns, three sizes in each of two looks, with the remainder picking the size. The
    // width is 20 + 2 * (190 + 384 + 384) = 1936 units.
    for (std::size_t column = 0; column < appearances.size() * sizes.size(); ++column) {
        sheetWidth += outerSize(sizes[column % sizes.size()]).width() + gap;
    }
    // Each row is as high as a large widget needs, 28 + 382 + 20 = 430 units, so the smaller ones
    // leave space below them. Nine rows give a height of 20 + 9 * 430 = 3890.
    const qreal rowHeight = titleHeight + outerSize(WidgetCardSize::large).height() + gap;
    const qreal sheetHeight = gap + static_cast<qreal>(rows.size()) * rowHeight;
    constexpr qreal scale = 2;  // a high-density sheet shows the cards as such screens do

    QImage sheet(static_cast<int>(sheetWidth * scale), static_cast<int>(sheetHeight * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that all drawing below is in logical units while the image
    // holds twice as many pixels each way, 3872 by 7780.
    sheet.setDevicePixelRatio(scale);
    sheet.fill(QColor(0x9A, 0xA0, 0xA6));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont label(QStringLiteral("Noto Sans CJK SC"));
    label.setPixelSize(13);

    const auto timeZone = *kelvo::TimeZone::named("Asia/Shanghai");
    // The date fits a count from the start of 2001 in UTC, not from 1970: 755913600 / 86400 is
    // 8749 days, which leads from 1 January 2001 to 15 December 2024.
    const kelvo::Date date(755913600);  // 15 December 2024, 08:00 in Shanghai
    qreal top = gap;
    for (const SheetRow& row : rows) {
        painter.setFont(label);
        // The pen has to be set again for each row, because the widgets below are drawn with no
        // pen and text drawn that way would not appear.
        painter.setPen(Qt::white);
        painter.drawText(QPointF(gap, top + 18), row.title);
        qreal left = gap;
        for (const WidgetAppearance appearance : appearances) {
            const kelvo::ThemeTokens& theme = appearance == WidgetAppearance::light ? lightTheme : darkTheme;
            for (const WidgetCardSize size : sizes) {
                const QSizeF outer = outerSize(size);
                // The place of the whole widget, below the title; left moves on across both looks
                // and is reset for each row.
                const QRectF widget(QPointF(left, top + titleHeight), outer);
                painter.setPen(Qt::NoPen);
                // The container colour comes from the same theme and appearance as the card, so
                // the two match.
                painter.setBrush(kelvo::WidgetColor::resolve(theme.background, kelvo::WidgetColorRole::windowBackground,
                                                             appearance));
                painter.drawRoundedRect(widget, 22, 22);

                const kelvo::WidgetCardView card(row.days, date, timeZone, theme, size, row.kind, row.message, false,
                                                 appearance);
                const QSizeF inner(outer.width() - 2 * margin, outer.height() - 2 * margin);
                // The card is laid out for the inner size and moved in by the margin, which leaves
                // 16 units on each side.
                kelvo::WidgetCardPainter::paint(painter, card.body(inner), widget.topLeft() + QPointF(margin, margin));
                left += outer.width() + gap;
            }
        }
        top += rowHeight;
    }
    painter.end();

    const QString path = QString::fromLocal8Bit(argv[1]);
    // The format is named, so the file is a PNG whatever ending the given path has.
    if (!sheet.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}

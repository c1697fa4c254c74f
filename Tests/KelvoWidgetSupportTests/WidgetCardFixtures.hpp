/*
 * Builds the rows, theme, icon data and finished cards that the card tests share, and helps read
 * the results back. Rows made by day go into card, which pairs them with a CardOptions and returns
 * a view; the display list that view lays out can then be handed to texts or findText. The three
 * colour constants repeat hex values from the theme, so both have to change together.
 */
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include "NumberedID.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"

namespace kelvo::cardFixtures {

using testing::numberedID;

inline CountdownResult comingIn(int days) { return {false, std::to_string(days), "天", days}; }
// The text carries no sign while the last field does: passedFor(12) holds "12" and -12.
inline CountdownResult passedFor(int days) { return {true, std::to_string(days), "天", -days}; }
inline CountdownResult today() { return {false, "0", "天", 0}; }

// The number sets both the ID and the name, so a test can tell which row it sees: day(2) is 日子2
// with numberedID(2).
inline WidgetDay day(int number, DisplayStyle style = DisplayStyle::text, CountdownResult result = comingIn(12),
                     std::optional<double> progress = std::nullopt) {
    return WidgetDay{numberedID(number), "日子" + std::to_string(number), "2025年3月8日", "birthday", std::nullopt,
                     style, std::move(result), progress};
}

inline std::vector<WidgetDay> days(int count) {
    std::vector<WidgetDay> rows;
    // Counting starts at 1, so the row at index 0 has ID 1, and a count of 0 gives no rows.
    for (int number = 1; number <= count; ++number) rows.push_back(day(number));
    return rows;
}

// A theme whose three card colours are easy to tell apart.
inline ThemeTokens theme() {
    return ThemeTokens("test", "测试", "#FFFFFF", "#EEEEEE", "#102030", "#405060", "#708090", "#C03020", "#C03020",
                       "#C03020", "#DDDDDD", std::nullopt, std::nullopt, std::nullopt, 12, 20, 1, "none");
}
inline const QColor primary(0x10, 0x20, 0x30);
inline const QColor secondary(0x40, 0x50, 0x60);
inline const QColor accent(0xC0, 0x30, 0x20);

// 15 December 2024, 08:00 in Shanghai (00:00 UTC).
inline constexpr Date december15(755913600);

struct CardOptions {
    std::optional<std::string> message = std::nullopt;
    bool preview = false;
    WidgetAppearance appearance = WidgetAppearance::light;
    // Qualified because the plain name would find this member instead of the function.
    ThemeTokens theme = cardFixtures::theme();
    TimeZone timeZone = *TimeZone::named("Asia/Shanghai");
    Date date = december15;
};

inline WidgetCardView card(WidgetCardKind kind, WidgetCardSize size, std::vector<WidgetDay> rows,
                           CardOptions options = {}) {
    return WidgetCardView(std::move(rows), options.date, options.timeZone, options.theme, size, kind, options.message,
                          options.preview, options.appearance);
}

// The sizes a host gives its cards.
inline QSizeF cardSize(WidgetCardSize size) {
    switch (size) {
    case WidgetCardSize::small: return {138, 138};
    case WidgetCardSize::medium: return {332, 138};
    case WidgetCardSize::large: return {332, 350};
    }
    return {};
}

inline std::vector<QString> texts(const WidgetCardDisplayList& list) {
    std::vector<QString> found;
    for (const auto& text : list.all<WidgetCardDisplayList::Text>()) found.push_back(text.text);
    return found;
}

// The match is on the whole string and the first hit wins; the result is a copy.
inline std::optional<WidgetCardDisplayList::Text> findText(const WidgetCardDisplayList& list, const QString& text) {
    for (const auto& item : list.all<WidgetCardDisplayList::Text>()) {
        if (item.text == text) return item;
    }
    return std::nullopt;
}

inline std::string png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A 120 × 80 image: red left third, green middle, blue right third.
inline QImage stripes() {
    QImage image(120, 80, QImage::Format_ARGB32);
    for (int x = 0; x < 120; ++x) {
        // The centred 80 × 80 square runs from x = 20 to 100 and so holds 20 red, 40 green and 20
        // blue columns.
        const QColor colour = x < 40 ? QColor(Qt::red) : x < 80 ? QColor(Qt::green) : QColor(Qt::blue);
        for (int y = 0; y < 80; ++y) image.setPixelColor(x, y, colour);
    }
    return image;
}

}  // namespace kelvo::cardFixtures

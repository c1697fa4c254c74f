// The list card: a header, a few coming days as links, and the brand on the large size.
#include <algorithm>
#include <initializer_list>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardTypography.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"

namespace kelvo {
namespace {

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Two texts on one line share the room: both whole when they fit; otherwise the trailing one keeps
// its natural width unless that would leave the leading one less than half.
std::pair<qreal, qreal> shareWidth(qreal leading, qreal trailing, qreal room) {
    // Room 200 shows the three cases that follow. Texts of 150 and 80 get 120 and 80, as the
    // trailing one is under half. Texts of 60 and 180 get 60 and 140, as the short leading one
    // stays whole. Texts of 150 and 150 get 100 each.
    if (leading + trailing <= room) return {leading, trailing};
    const qreal trailingWidth = std::min(trailing, std::max(room / 2, room - leading));
    return {std::max<qreal>(0, room - trailingWidth), trailingWidth};
}

}  // namespace

// Tries the spacings from widest to narrowest and keeps the first layout whose height fits the
// card. When none fits, the loop ends with the layout at spacing 2 still in `content`, so the
// tightest one is used.
WidgetCardDisplayList WidgetCardView::agenda(const QSizeF& size) const {
    const qreal roomiest = size_ == WidgetCardSize::large ? 10 : 8;
    WidgetCardDisplayList content;
    for (const qreal spacing : {roomiest, 6.0, 2.0}) {
        content = agendaContent(spacing, size.width());
        if (content.size.height() <= size.height()) break;
    }
    WidgetCardDisplayList card;
    card.size = size;
    // Centres the list vertically. A list that is too tall gets a negative top, which splits the
    // excess between both edges: content 170 tall in a card of 160 starts at -5.
    card.append(content, QPointF(0, (size.height() - content.size.height()) / 2));
    return card;
}

// Builds the whole list at one given spacing without looking at the card's height; `agenda`
// compares the result with its room and may call again with a smaller spacing.
WidgetCardDisplayList WidgetCardView::agendaContent(qreal spacing, qreal width) const {
    const bool large = size_ == WidgetCardSize::large;
    WidgetCardDisplayList content;
    content.size.setWidth(width);
    bool first = true;
    // Puts a block under the ones before it and records the new height, from which the next call
    // starts. Spacing goes only between blocks: a header 16 tall and a row 26 tall at spacing 8
    // get tops 0 and 24, for a height of 50.
    const auto stack = [&](const WidgetCardDisplayList& block) {
        const qreal top = first ? 0 : content.size.height() + spacing;
        first = false;
        content.append(block, QPointF(0, top));
        content.size.setHeight(top + block.size.height());
    };

    stack(agendaHeader(width));
    // Days are taken in the order given, so the caller decides which ones appear. Fewer days make
    // the list shorter, and with none the loop adds nothing below the header.
    const std::size_t rows = std::min<std::size_t>(days_.size(), large ? 6 : 3);
    for (std::size_t index = 0; index < rows; ++index) stack(agendaRow(days_[index], width));
    if (large) stack(brand());
    return content;
}

WidgetCardDisplayList WidgetCardView::agendaHeader(qreal width) const {
    constexpr qreal font = 13;
    constexpr qreal symbolSpacing = 6;
    constexpr qreal spacing = 8;
    const WidgetCardDisplayList leaf = symbol("leaf", font, palette_.primary);
    const QString title = QStringLiteral("值得期待的日子");
    const TextStyle titleStyle = WidgetCardTypography::text(font, QFont::Medium);
    const QString monthDay = monthDayLabel();
    const TextStyle dateStyle = WidgetCardTypography::text(10);
    // Room for the two texts once the leaf, its gap and the space between title and date are taken
    // off. A leaf 13 wide in a width of 300 leaves 300 - 13 - 6 - 16 = 265. The clamp keeps a very
    // narrow card from giving a negative room.
    const qreal room = std::max<qreal>(0, width - leaf.size.width() - symbolSpacing - 2 * spacing);
    const auto [titleWidth, dateWidth] =
        shareWidth(TextFitting::width(title, titleStyle), TextFitting::width(monthDay, dateStyle), room);
    const WidgetCardDisplayList label =
        line(TextFitting::fitLine({{title, titleStyle}}, titleWidth, {}), palette_.primary);
    const WidgetCardDisplayList date =
        line(TextFitting::fitLine({{monthDay, dateStyle}}, dateWidth, {}), palette_.secondary);

    WidgetCardDisplayList header;
    header.size = QSizeF(width, std::max({leaf.size.height(), label.size.height(), date.size.height()}));
    const auto middle = [&](const WidgetCardDisplayList& block) { return (header.size.height() - block.size.height()) / 2; };
    header.append(leaf, QPointF(0, middle(leaf)));
    header.append(label, QPointF(leaf.size.width() + symbolSpacing, middle(label)));
    header.append(date, QPointF(width - date.size.width(), middle(date)));
    return header;
}

// Measures the names and the countdown first, divides the width between them, then fits each text
// to its share and centres all parts on one line height. The bar, the link and the accessibility
// text come last because they depend on the finished row.
WidgetCardDisplayList WidgetCardView::agendaRow(const WidgetDay& day, qreal width) const {
    constexpr qreal tile = 26;
    constexpr qreal spacing = 8;
    constexpr qreal spacerMinimum = 4;
    constexpr qreal ringSide = 22;
    const bool large = size_ == WidgetCardSize::large;
    const bool isRing = day.style == DisplayStyle::ring;
    const bool isPercent = day.style == DisplayStyle::percent;

    const TextStyle nameStyle = WidgetCardTypography::text(13, QFont::Medium);
    const TextStyle dateStyle = WidgetCardTypography::text(10);
    const QString name = text(day.name);
    // The names column must hold the wider of its two lines; the date counts only on the large
    // size, where it is shown under the name.
    const qreal namesNatural = std::max(TextFitting::width(name, nameStyle),
                                        large ? TextFitting::width(text(day.dateLabel), dateStyle) : 0);

    const QString headline = isPercent ? percentageText(day) : text(day.result.compactText());
    const TextStyle headlineStyle = WidgetCardTypography::digits(20, QFont::Medium);
    QString footnote;
    TextStyle footnoteStyle = WidgetCardTypography::text(9);
    if (isPercent) {
        footnote = text(day.result.sentence());
        footnoteStyle = WidgetCardTypography::text(large ? 10 : 9);
    } else if (day.result.isPast) {
        footnote = QStringLiteral("已过");
    }
    const qreal trailingNatural =
        std::max(TextFitting::width(headline, headlineStyle), TextFitting::width(footnote, footnoteStyle));

    // Icon, names, spacer, the small ring when shown, and the countdown, with the spacing between them.
    const int children = isRing ? 5 : 4;
    // Width that the texts cannot use. Without a ring it is 26 + 4 + 8 * 3 = 54, with one 26 + 4 +
    // 8 * 4 + 22 = 84, so a row 300 wide leaves 246 or 216 for names and countdown.
    const qreal fixed = tile + spacerMinimum + spacing * (children - 1) + (isRing ? ringSide : 0);
    const auto [namesWidth, trailingWidth] = shareWidth(namesNatural, trailingNatural, std::max<qreal>(0, width - fixed));

    WidgetCardDisplayList names;
    names.size.setWidth(namesWidth);
    const WidgetCardDisplayList nameLine =
        line(TextFitting::fitLine({{name, nameStyle}}, namesWidth, {}), palette_.primary);
    names.append(nameLine, QPointF(0, 0));
    names.size.setHeight(nameLine.size.height());
    if (large) {
        constexpr qreal namesSpacing = 3;
        const WidgetCardDisplayList date = dateLabel(day, 10, namesWidth);
        names.append(date, QPointF(0, names.size.height() + namesSpacing));
        names.size.setHeight(names.size.height() + namesSpacing + date.size.height());
    }

    const WidgetCardDisplayList headlineLine = line(
        TextFitting::fitLine({{headline, headlineStyle}}, trailingWidth, {.minimumScale = 0.6}), palette_.accent);
    WidgetCardDisplayList trailing;
    trailing.size = headlineLine.size;
    if (!footnote.isEmpty()) {
        const qreal trailingSpacing = size_ == WidgetCardSize::medium && isPercent ? 1 : 2;
        const WidgetCardDisplayList footnoteLine =
            line(TextFitting::fitLine({{footnote, footnoteStyle}}, trailingWidth,
                                      {.minimumScale = isPercent ? 0.5 : 1}),
                 palette_.secondary);
        trailing.size = QSizeF(std::max(headlineLine.size.width(), footnoteLine.size.width()),
                               headlineLine.size.height() + trailingSpacing + footnoteLine.size.height());
        trailing.append(footnoteLine, QPointF(trailing.size.width() - footnoteLine.size.width(),
                                              headlineLine.size.height() + trailingSpacing));
    }
    trailing.append(headlineLine, QPointF(trailing.size.width() - headlineLine.size.width(), 0));

    // The tallest part sets the line height, with the icon tile as the lower limit of 26. The
    // progress bar is left out here, so it does not shift the centring of the other parts.
    const qreal lineHeight =
        std::max({tile, names.size.height(), isRing ? ringSide : 0, trailing.size.height()});
    const auto middle = [&](qreal height) { return (lineHeight - height) / 2; };

    WidgetCardDisplayList row;
    row.size = QSizeF(width, lineHeight);
    row.append(icon(day, tile), QPointF(0, middle(tile)));
    row.append(names, QPointF(tile + spacing, middle(names.size.height())));
    // Uses the width the fitted texts really take, not their share, so the countdown ends at the
    // right edge and the ring stays 8 to the left of it.
    const qreal trailingX = width - trailing.size.width();
    if (isRing) {
        const QPointF centre(trailingX - spacing - ringSide / 2, middle(ringSide) + ringSide / 2);
        QColor track = palette_.accent;
        // Scales the accent's own opacity instead of replacing it, so the track stays fainter than
        // the progress arc even when the accent is translucent: 0.5 becomes 0.075.
        track.setAlphaF(track.alphaF() * 0.15);
        row.items.emplace_back(WidgetCardDisplayList::Arc{centre, ringSide / 2, 3, 1, Qt::FlatCap, track});
        row.items.emplace_back(
            WidgetCardDisplayList::Arc{centre, ringSide / 2, 3, progressOf(day), Qt::FlatCap, palette_.accent});
    }
    row.append(trailing, QPointF(trailingX, middle(trailing.size.height())));

    if (day.style == DisplayStyle::bar) {
        constexpr qreal barSpacing = 5;
        constexpr qreal barHeight = 3;
        row.append(bar(progressOf(day), width, barHeight, 0.12, palette_.accent), QPointF(0, lineHeight + barSpacing));
        row.size.setHeight(lineHeight + barSpacing + barHeight);
    }

    // Added after the bar has extended `row.size`, so that the link's area covers the bar too.
    row.items.emplace_back(
        WidgetCardDisplayList::Link{QRectF(QPointF(0, 0), row.size), text(WidgetDeepLink::url(day.id, preview_))});
    row.makeAccessibilityElement(name + QStringLiteral("，") + text(day.result.sentence()));
    return row;
}

WidgetCardDisplayList WidgetCardView::icon(const WidgetDay& day, qreal size) const {
    WidgetCardDisplayList tile;
    tile.size = QSizeF(size, size);
    const QRectF bounds(0, 0, size, size);
    // Every item up to the matching EndClip is cut to the rounded tile, whose corner radius is a
    // quarter of its side, 6.5 for a tile of 26. Both branches below must therefore reach the
    // EndClip.
    tile.items.emplace_back(WidgetCardDisplayList::Clip{bounds, 0.25 * size});
    const QImage custom = decodedIcon(day);
    if (!custom.isNull()) {
        // Filled with the aspect ratio kept: the centred square of the image.
        const qreal side = std::min(custom.width(), custom.height());
        // An image of 300 by 200 gives side 200 and a source starting at (50, 0). `side` is a
        // qreal, so an odd difference keeps its half pixel.
        const QRectF source((custom.width() - side) / 2, (custom.height() - side) / 2, side, side);
        tile.items.emplace_back(WidgetCardDisplayList::Image{custom, source, bounds, true});
    } else {
        const qreal glyphSide = 0.64 * size;
        const qreal inset = (size - glyphSide) / 2;
        tile.items.emplace_back(WidgetCardDisplayList::Glyph{WidgetCardDisplayList::Glyph::Source::icon,
                                                             text(day.symbol),
                                                             QRectF(inset, inset, glyphSide, glyphSide),
                                                             palette_.accent, true});
    }
    tile.items.emplace_back(WidgetCardDisplayList::EndClip{});
    return tile;
}

// The time zone matters because one moment can fall on different days in different zones. Without
// a month or day the label is empty, and the header then has no date text to show.
QString WidgetCardView::monthDayLabel() const {
    // The abbreviated month and the day of zh_CN: "12月15日".
    const DateComponents components = DateEngine::gregorianCalendar(timeZone_).components(date_);
    if (!components.month || !components.day) return {};
    return QStringLiteral("%1月%2日").arg(*components.month).arg(*components.day);
}

}  // namespace kelvo

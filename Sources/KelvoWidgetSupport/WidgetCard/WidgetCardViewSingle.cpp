// The one-day card: its title with the inline icon, the countdown block and the date.
#include <algorithm>

#include <QBuffer>
#include <QImageReader>

#include "KelvoIconLibrary/IconLibrary.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardTypography.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"

namespace kelvo {
namespace {

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Fixed measures of the small and the large card; the medium card has its own in `singleMedium`.
// The constants below fill the fields by position, so a reordered field needs its values moved in
// both.
struct SingleMetrics {
    qreal titleFont;
    qreal titleFrameHeight;
    qreal spacerMinimum;
    qreal dateBlockRoom;
    qreal greatestSide;
    qreal dateFont;
};

constexpr SingleMetrics smallMetrics{14, 34, 6, 12, 74, 10};
constexpr SingleMetrics largeMetrics{23, 56, 16, 36, 208, 13};
constexpr qreal leastSide = 44;

// The bounding box of the pixels that are more than 2% opaque; empty when there are none.
QRect inkBounds(const QImage& raster) {
    // The edges start inside out, so the first inked pixel sets all four of them, and a raster
    // without ink leaves right below left, which is the test for the empty result.
    int left = raster.width();
    int top = raster.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < raster.height(); ++y) {
        // Reading a line as QRgb needs a raster with 32 bits per pixel and alpha in the top byte;
        // another format would give wrong values or run past the line.
        const auto* row = reinterpret_cast<const QRgb*>(raster.constScanLine(y));
        for (int x = 0; x < raster.width(); ++x) {
            // The limit lies at 0.02 * 255 = 5.1, so an alpha of 5 is ignored and 6 counts as ink.
            if (qAlpha(row[x]) / 255.0 <= 0.02) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left || bottom < top) return {};
    // QRect built from two points includes both corners, so a single inked pixel gives a box of 1
    // by 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// Stacks title, countdown and date block with two equal spacers. The title occupies a frame of
// fixed height, so a shorter title does not move the countdown.
WidgetCardDisplayList WidgetCardView::single(const WidgetDay& day, const QSizeF& size) const {
    if (size_ == WidgetCardSize::medium) return singleMedium(day, size);
    const bool large = size_ == WidgetCardSize::large;
    const SingleMetrics& metrics = large ? largeMetrics : smallMetrics;
    const qreal width = size.width();
    const qreal height = size.height();

    // The ring's side is what the height leaves after the title frame, a set allowance for the
    // date and both minimum spacers, held between 44 and the size's greatest side. A small card
    // 130 high gives 130 - 34 - 12 - 12 = 72; a large one 350 high gives 226, cut to 208.
    const qreal side =
        std::min(std::max(height - metrics.titleFrameHeight - metrics.dateBlockRoom - 2 * metrics.spacerMinimum,
                          leastSide),
                 metrics.greatestSide);
    const WidgetCardDisplayList title = singleTitle(day, metrics.titleFont, width);
    const WidgetCardDisplayList countdown = metric(day, side, width);

    WidgetCardDisplayList dateBlock = dateLabel(day, metrics.dateFont, width);
    if (large) {
        constexpr qreal spacing = 8;
        const WidgetCardDisplayList product = brand();
        const qreal brandTop = dateBlock.size.height() + spacing;
        dateBlock.append(product, QPointF(0, brandTop));
        dateBlock.size = QSizeF(std::max(dateBlock.size.width(), product.size.width()),
                                brandTop + product.size.height());
    }

    // The two spacers share what is left, each at least its minimum; an overflow spreads evenly.
    const qreal fixed = metrics.titleFrameHeight + countdown.size.height() + dateBlock.size.height();
    // In a height of 130, fixed parts of 100 give spacers of 15 and a start at 0. Fixed parts of
    // 124 would leave only 3 each, so the minimum of 6 applies and the start is (130 - 124 - 12) /
    // 2 = -3.
    const qreal spacer = std::max(metrics.spacerMinimum, (height - fixed) / 2);
    qreal y = (height - fixed - 2 * spacer) / 2;

    WidgetCardDisplayList card;
    card.size = size;
    card.append(title, QPointF(0, y + (metrics.titleFrameHeight - title.size.height()) / 2));
    y += metrics.titleFrameHeight + spacer;
    // The ring is only as wide as its side and needs centring; the other styles return a column of
    // the full width and start at the left edge.
    const qreal countdownX = day.style == DisplayStyle::ring ? (width - countdown.size.width()) / 2 : 0;
    card.append(countdown, QPointF(countdownX, y));
    y += countdown.size.height() + spacer;
    card.append(dateBlock, QPointF(0, y));
    return card;
}

WidgetCardDisplayList WidgetCardView::singleMedium(const WidgetDay& day, const QSizeF& size) const {
    constexpr qreal spacing = 16;
    constexpr qreal side = 108;
    const qreal width = size.width();
    const qreal height = size.height();
    // The right column is set first and the left takes the rest: a width of 300 gives 144 on the
    // right and 300 - 16 - 144 = 140 on the left.
    const qreal rightWidth = 0.48 * width;
    const qreal leftWidth = std::max<qreal>(0, width - spacing - rightWidth);

    WidgetCardDisplayList card;
    card.size = size;

    // Left column: the brand in its bottom-left corner, under the title and date centred vertically.
    const WidgetCardDisplayList product = brand();
    card.append(product, QPointF(0, height - product.size.height()));
    const WidgetCardDisplayList title = singleTitle(day, 19, leftWidth);
    const WidgetCardDisplayList date = dateLabel(day, 11, leftWidth);
    constexpr qreal titleSpacing = 8;
    // Title and date are centred in the full height, without regard for the brand at the bottom,
    // which takes no part in this sum.
    const qreal textTop = (height - title.size.height() - titleSpacing - date.size.height()) / 2;
    card.append(title, QPointF(0, textTop));
    card.append(date, QPointF(0, textTop + title.size.height() + titleSpacing));

    const WidgetCardDisplayList countdown = metric(day, side, rightWidth);
    const qreal countdownX = leftWidth + spacing + (rightWidth - countdown.size.width()) / 2;
    card.append(countdown, QPointF(countdownX, (height - countdown.size.height()) / 2));
    return card;
}

WidgetCardDisplayList WidgetCardView::singleTitle(const WidgetDay& day, qreal font, qreal width) const {
    // The icon's width is needed before the text can be fitted, as it becomes the indent of the
    // first line; the icon to be drawn is made later, when the text's scale is known.
    const qreal iconWidth = titleIcon(day, font).size.width();
    // A no-break space keeps the name's first word beside the icon.
    const FittedParagraph fitted = TextFitting::fitParagraph(
        QChar(0x00A0) + text(day.name), WidgetCardTypography::text(font, QFont::Medium), width,
        {.maximumLines = 2, .firstLineIndent = iconWidth, .minimumScale = 0.85, .reservesAllLines = true});

    WidgetCardDisplayList title = line(fitted, palette_.primary);
    title.size.setWidth(width);
    // The icon shrinks with the text, its bottom 0.1 em below the first baseline.
    const qreal iconHeight = font * fitted.scale;
    const WidgetCardDisplayList icon = fitted.scale < 1 ? titleIcon(day, iconHeight) : titleIcon(day, font);
    const qreal baseline = fitted.lines.empty() ? fitted.style.ascent() : fitted.lines.front().baseline;
    // Turns the wanted bottom edge into a top edge. An icon 14 high starts 12.6 above the baseline
    // and ends 1.4 below it.
    title.append(icon, QPointF(0, baseline + 0.1 * iconHeight - iconHeight));
    title.makeAccessibilityElement(text(day.name));
    return title;
}

// The returned width matters as much as the picture, since `singleTitle` indents by it. A custom
// image or a missing glyph takes a square, while a trimmed glyph takes the width of its ink.
WidgetCardDisplayList WidgetCardView::titleIcon(const WidgetDay& day, qreal height) const {
    WidgetCardDisplayList icon;
    icon.size = QSizeF(height, height);

    const QImage custom = decodedIcon(day);
    if (!custom.isNull()) {
        // The centred square of the image, with rounded corners, in its own colours.
        const qreal side = std::min(custom.width(), custom.height());
        const QRectF source((custom.width() - side) / 2, (custom.height() - side) / 2, side, side);
        const QRectF target(0, 0, height, height);
        icon.items.emplace_back(WidgetCardDisplayList::Clip{target, 0.2 * height});
        icon.items.emplace_back(WidgetCardDisplayList::Image{custom, source, target});
        icon.items.emplace_back(WidgetCardDisplayList::EndClip{});
        return icon;
    }

    auto glyph = IconLibrary::image(day.symbol);
    if (!glyph) glyph = IconLibrary::image("calendar");
    // The list has no items here but keeps its square size, so the title is still indented.
    if (!glyph) return icon;
    // Trimmed to its ink, so the visible glyph, not its margin, is `height` tall.
    constexpr int rasterSide = 96;
    // The ink is measured on an opaque black rendering, so a translucent accent cannot push pixels
    // under the limit of `inkBounds`. Both renderings have the same size, so the box found in one
    // also fits the other.
    const QImage coverage = glyph->rendered(QSize(rasterSide, rasterSide), Qt::black);
    const QImage tinted = glyph->rendered(QSize(rasterSide, rasterSide), palette_.accent);
    const QRect ink = inkBounds(coverage);
    // Also keeps the division by the ink's height below from meeting zero.
    if (ink.isEmpty()) {
        icon.items.emplace_back(WidgetCardDisplayList::Image{tinted, QRectF(tinted.rect()), QRectF(0, 0, height, height)});
        return icon;
    }
    // Keeps the proportions of the ink: a box of 60 by 80 at height 14 becomes 10.5 wide.
    const qreal width = ink.width() * height / ink.height();
    icon.size = QSizeF(width, height);
    icon.items.emplace_back(WidgetCardDisplayList::Image{tinted, QRectF(ink), QRectF(0, 0, width, height)});
    return icon;
}

WidgetCardDisplayList WidgetCardView::dateLabel(const WidgetDay& day, qreal font, qreal width) const {
    return line(TextFitting::fitLine({{text(day.dateLabel), WidgetCardTypography::text(font)}}, width,
                                     {.minimumScale = 0.55, .allowsTightening = true}),
                palette_.secondary);
}

// `side` matters to the ring alone; the other styles fill `width` with a column of label, value
// and, depending on the style, a sentence or a bar.
WidgetCardDisplayList WidgetCardView::metric(const WidgetDay& day, qreal side, qreal width) const {
    if (day.style == DisplayStyle::ring) return ring(day, side);

    const bool small = size_ == WidgetCardSize::small;
    const qreal spacing = small ? 3 : 7;
    WidgetCardDisplayList column;
    column.size.setWidth(width);
    bool first = true;
    const auto stack = [&](const WidgetCardDisplayList& block) {
        const qreal top = first ? 0 : column.size.height() + spacing;
        first = false;
        column.append(block, QPointF(0, top));
        column.size.setHeight(top + block.size.height());
    };

    stack(line(TextFitting::fitLine({{countdownLabel(day.result), WidgetCardTypography::text(small ? 10 : 12)}},
                                    width, {}),
               palette_.secondary));
    if (day.style == DisplayStyle::percent) {
        const qreal percentFont = small ? 36 : size_ == WidgetCardSize::medium ? 50 : 112;
        stack(line(TextFitting::fitLine({{percentageText(day), WidgetCardTypography::digits(percentFont, QFont::Medium)}},
                                        width, {.minimumScale = 0.5}),
                   palette_.accent));
        stack(line(TextFitting::fitLine({{text(day.result.sentence()), WidgetCardTypography::text(11)}}, width,
                                        {.minimumScale = 0.5}),
                   palette_.secondary));
        return column;
    }
    const qreal valueFont = small ? 40 : size_ == WidgetCardSize::medium ? 48 : 112;
    stack(value(day.result, valueFont, width));
    if (day.style == DisplayStyle::bar) stack(bar(progressOf(day), width, 5, 0.15, palette_.accent));
    return column;
}

WidgetCardDisplayList WidgetCardView::ring(const WidgetDay& day, qreal side) const {
    // The medium card's ring of 108 is roomy, while the small card's, at most 74, is not. On the
    // large card the side depends on the height, yet the value starts from 60 either way.
    const bool roomy = side > 100;
    const qreal lineWidth = roomy ? 8 : 5;
    const qreal labelFont = roomy ? 11 : 9;
    const qreal valueFont = size_ == WidgetCardSize::large ? 60 : roomy ? 32 : 22;

    WidgetCardDisplayList ring;
    ring.size = QSizeF(side, side);
    const QPointF centre(side / 2, side / 2);
    QColor track = palette_.accent;
    track.setAlphaF(track.alphaF() * 0.15);
    ring.items.emplace_back(WidgetCardDisplayList::Arc{centre, side / 2, lineWidth, 1, Qt::FlatCap, track});
    ring.items.emplace_back(
        WidgetCardDisplayList::Arc{centre, side / 2, lineWidth, progressOf(day), Qt::RoundCap, palette_.accent});

    // Centre: label, value and percentage, inset by 9; the value also shrinks to keep them inside.
    constexpr qreal inset = 9;
    constexpr qreal spacing = 3;
    const qreal inner = std::max<qreal>(0, side - 2 * inset);
    const WidgetCardDisplayList label = line(
        TextFitting::fitLine({{countdownLabel(day.result), WidgetCardTypography::text(labelFont)}}, inner, {}),
        palette_.secondary);
    const WidgetCardDisplayList percentage =
        line(TextFitting::fitLine({{percentageText(day), WidgetCardTypography::text(10)}}, inner, {}),
             palette_.secondary);
    // The value is laid out last because its height limit is what the other two lines leave. With
    // side 108 the inner room is 90; a label of 14 and a percentage of 12 then leave 90 - 26 - 6 =
    // 58.
    const WidgetCardDisplayList number = value(
        day.result, valueFont, inner, inner - label.size.height() - percentage.size.height() - 2 * spacing);

    const qreal height = label.size.height() + number.size.height() + percentage.size.height() + 2 * spacing;
    qreal y = (side - height) / 2;
    for (const WidgetCardDisplayList* block : {&label, &number, &percentage}) {
        ring.append(*block, QPointF((side - block->size.width()) / 2, y));
        y += block->size.height() + spacing;
    }
    ring.makeAccessibilityElement(text(day.result.sentence()) + QStringLiteral("，进度 ") + percentageText(day));
    return ring;
}

WidgetCardDisplayList WidgetCardView::value(const CountdownResult& result, qreal font, qreal width,
                                            std::optional<qreal> maximumHeight) const {
    std::vector<TextRun> runs{{text(result.primaryText()), WidgetCardTypography::digits(font, QFont::Medium)}};
    std::string unit = result.secondaryText();
    // Spaces inside the unit are dropped and one is put in front below, so the gap to the number
    // is the same however the unit was spaced. An empty unit adds no run, which avoids a stray
    // space.
    std::erase(unit, ' ');
    if (!unit.empty()) {
        // The unit is 0.35 of the number's size up to a number of 80 pixels, where the cap of 28
        // takes over: 40 gives 14, while 112 would give 39.2 and gets 28.
        runs.push_back({QLatin1Char(' ') + text(unit), WidgetCardTypography::digits(std::min(0.35 * font, 28.0))});
    }
    return line(TextFitting::fitLine(runs, width,
                                     {.minimumScale = 0.25, .allowsTightening = true, .maximumHeight = maximumHeight}),
                palette_.accent);
}

QImage WidgetCardView::decodedIcon(const WidgetDay& day) {
    if (!day.iconData || day.iconData->empty()) return {};
    // fromRawData does not copy, so these bytes are valid only while `day.iconData` is unchanged.
    // That holds here, as they are used only within this call and the image returned has its own
    // pixels.
    QByteArray bytes = QByteArray::fromRawData(day.iconData->data(), static_cast<qsizetype>(day.iconData->size()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image, which the reader otherwise ignores, so a photo
    // taken sideways is turned upright before its centre is cropped.
    reader.setAutoTransform(true);
    // A failed read gives a null image, the same result as no data, so callers need only one check
    // to fall back to the symbol.
    return reader.read();
}

}  // namespace kelvo

/*
 * Turns days, or a message in their place, into a display list for a card of a given size. Content
 * is chosen first, then wrapped as an accessibility element. Small builders for lines, symbols and
 * bars return lists measured from their own top-left corner, and the larger layouts append these
 * at offsets, adding up heights as they go. Colours come from a palette resolved once at
 * construction.
 */
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "KelvoWidgetSupport/WidgetCard/WidgetCardTypography.hpp"

namespace kelvo {
namespace {

// The length is passed because a string_view need not end in a null character.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

// The theme's colours are resolved for this one appearance, so another appearance needs a new
// view.
WidgetCardView::WidgetCardView(std::vector<WidgetDay> days, Date date, TimeZone timeZone, ThemeTokens theme,
                               WidgetCardSize size, WidgetCardKind kind, std::optional<std::string> message,
                               bool preview, WidgetAppearance appearance)
    : days_(std::move(days)),
      date_(date),
      timeZone_(std::move(timeZone)),
      size_(size),
      kind_(kind),
      message_(std::move(message)),
      preview_(preview),
      palette_{WidgetColor::resolve(theme.textPrimary, WidgetColorRole::label, appearance),
               WidgetColor::resolve(theme.textSecondary, WidgetColorRole::secondaryLabel, appearance),
               WidgetColor::resolve(theme.accent, WidgetColorRole::accent, appearance)} {}

WidgetCardDisplayList WidgetCardView::body(const QSizeF& size) const {
    WidgetCardDisplayList card = content(size);
    // A day card reads as one element; the agenda keeps its header, rows and brand apart.
    card.makeAccessibilityElement(std::nullopt, kind_ == WidgetCardKind::day
                                                    ? WidgetCardDisplayList::AccessibilityElement::Children::combine
                                                    : WidgetCardDisplayList::AccessibilityElement::Children::contain);
    return card;
}

WidgetCardDisplayList WidgetCardView::content(const QSizeF& size) const {
    // A message wins over any days. Without one, a day card uses only the first day, and an empty
    // list gets a text that depends on the kind of card.
    if (message_) return empty(text(*message_), size);
    if (!days_.empty()) return kind_ == WidgetCardKind::agenda ? agenda(size) : single(days_.front(), size);
    if (kind_ == WidgetCardKind::day) return empty(QStringLiteral("还没有记录日子\n打开Kelvo，记下第一个期待。"), size);
    return empty(QStringLiteral("暂时没有将至的日子\n打开Kelvo，看看留下的纪念。"), size);
}

// Stacks symbol, name and paragraphs from the left edge, 12 apart, and centres the stack
// vertically.
WidgetCardDisplayList WidgetCardView::empty(const QString& message, const QSizeF& size) const {
    constexpr qreal spacing = 12;
    const WidgetCardDisplayList badge = symbol("calendar.badge.clock", 26, palette_.accent);
    const WidgetCardDisplayList product =
        line(TextFitting::fitLine({{QStringLiteral("Kelvo"), WidgetCardTypography::text(16, QFont::Medium)}},
                                  size.width(), {}),
             palette_.primary);
    // Every paragraph of the text on its own lines, wrapped as far as it needs and never cut.
    WidgetCardDisplayList paragraphs;
    for (const QString& paragraph : message.split(QLatin1Char('\n'))) {
        const WidgetCardDisplayList block =
            line(TextFitting::fitParagraph(paragraph, WidgetCardTypography::text(12), size.width(), {}),
                 palette_.secondary);
        // The height so far is the next paragraph's offset. append() does not change it, so it is
        // raised afterwards.
        paragraphs.append(block, QPointF(0, paragraphs.size.height()));
        // At least one line height is counted, so that an empty paragraph between two line breaks
        // still leaves a blank line.
        paragraphs.size.setHeight(paragraphs.size.height() + std::max(block.size.height(),
                                                                      WidgetCardTypography::text(12).lineHeight()));
    }

    const qreal height = badge.size.height() + spacing + product.size.height() + spacing + paragraphs.size.height();
    WidgetCardDisplayList card;
    card.size = size;
    // A stack taller than the card gives a negative start and sticks out equally at both ends: 120
    // in 100 starts at -10.
    qreal y = (size.height() - height) / 2;
    card.append(badge, QPointF(0, y));
    y += badge.size.height() + spacing;
    card.append(product, QPointF(0, y));
    y += product.size.height() + spacing;
    card.append(paragraphs, QPointF(0, y));
    return card;
}

WidgetCardDisplayList WidgetCardView::brand() const {
    constexpr qreal font = 10;
    constexpr qreal spacing = 4;
    const WidgetCardDisplayList leaf = symbol("leaf", font, palette_.secondary);
    // With no width limit the name is not cut, and the brand takes its natural width.
    const WidgetCardDisplayList name =
        line(TextFitting::fitLine({{QStringLiteral("Kelvo"), WidgetCardTypography::text(font)}},
                                  std::numeric_limits<qreal>::infinity(), {}),
             palette_.secondary);
    WidgetCardDisplayList brand;
    brand.size = QSizeF(leaf.size.width() + spacing + name.size.width(),
                        std::max(leaf.size.height(), name.size.height()));
    // Symbol and name may differ in height, so each is centred in the taller of the two.
    brand.append(leaf, QPointF(0, (brand.size.height() - leaf.size.height()) / 2));
    brand.append(name, QPointF(leaf.size.width() + spacing, (brand.size.height() - name.size.height()) / 2));
    return brand;
}

WidgetCardDisplayList WidgetCardView::line(const FittedLine& fitted, const QColor& color) {
    WidgetCardDisplayList list;
    list.size = QSizeF(fitted.width, fitted.height());
    for (const FittedRun& run : fitted.runs) {
        // All runs share the line's ascent as their baseline, so different sizes stand on one
        // line.
        list.items.emplace_back(WidgetCardDisplayList::Text{run.text, run.style, color,
                                                            QPointF(run.x, fitted.ascent), run.width});
    }
    // A cut line still reads whole.
    if (fitted.truncated) list.makeAccessibilityElement(fitted.wholeText);
    return list;
}

WidgetCardDisplayList WidgetCardView::line(const FittedParagraph& fitted, const QColor& color) {
    WidgetCardDisplayList list;
    qreal width = 0;
    for (const FittedParagraphLine& paragraphLine : fitted.lines) {
        list.items.emplace_back(WidgetCardDisplayList::Text{paragraphLine.text, fitted.style, color,
                                                            QPointF(paragraphLine.x, paragraphLine.baseline),
                                                            paragraphLine.width});
        // The width is the furthest right edge, which counts a line's own indent as well as its
        // length.
        width = std::max(width, paragraphLine.x + paragraphLine.width);
    }
    list.size = QSizeF(width, fitted.height);
    return list;
}

WidgetCardDisplayList WidgetCardView::symbol(const char* name, qreal font, const QColor& color) {
    // The side follows the text's line height, not the font size, so the symbol fills the line
    // beside it.
    const qreal side = WidgetCardTypography::symbolSide(font);
    WidgetCardDisplayList list;
    list.size = QSizeF(side, side);
    list.items.emplace_back(WidgetCardDisplayList::Glyph{WidgetCardDisplayList::Glyph::Source::symbol,
                                                         QString::fromLatin1(name), QRectF(0, 0, side, side), color});
    return list;
}

WidgetCardDisplayList WidgetCardView::bar(qreal progress, qreal width, qreal height, qreal trackOpacity,
                                          const QColor& color) {
    QColor track = color;
    // The track multiplies the colour's own alpha: 0.8 with an opacity of 0.25 gives 0.2.
    track.setAlphaF(color.alphaF() * trackOpacity);
    WidgetCardDisplayList list;
    list.size = QSizeF(width, height);
    list.items.emplace_back(WidgetCardDisplayList::Capsule{QRectF(0, 0, width, height), track});
    // Progress is held to the track: 0.25 of a width of 80 fills 20, and 1.4 fills all 80.
    const qreal passed = std::clamp<qreal>(progress, 0, 1) * width;
    // At zero the track stands alone.
    if (passed > 0) list.items.emplace_back(WidgetCardDisplayList::Capsule{QRectF(0, 0, passed, height), color});
    return list;
}

qreal WidgetCardView::progressOf(const WidgetDay& day) {
    const double progress = day.progress.value_or(0);
    // Missing, infinite and NaN progress all count as 0, which also keeps the integer cast in
    // percentageText() defined. Finite values are not clamped here, so 1.2 reads as 120% although
    // a bar stops at full.
    return std::isfinite(progress) ? progress : 0;
}

QString WidgetCardView::percentageText(const WidgetDay& day) {
    // std::round takes halves away from zero: 0.995 shows 100%.
    return QString::number(static_cast<long long>(std::round(progressOf(day) * 100))) + QLatin1Char('%');
}

QString WidgetCardView::countdownLabel(const CountdownResult& result) {
    // Today is tested first, so isPast does not matter when the day count is zero.
    if (result.signedDays == 0) return QStringLiteral("就是今天");
    if (!result.isPast) return QStringLiteral("还有");
    return text(pastLabel);
}

}  // namespace kelvo

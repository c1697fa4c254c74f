/*
 * Measures and paints the card by hand: the badge is its only child widget here, while background,
 * pin, label, name and date are drawn in paintEvent(). Measuring and painting share textWidth()
 * and fittedName(), so the name breaks at the same places in both and the reserved height fits
 * what is drawn. The height follows from the width, and resizeEvent() places the badge and asks
 * for a new layout when the two disagree.
 */
#include "Kelvo/Views/List/EventHeroCard.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {
namespace {

TextStyle labelStyle(const ThemeTokens& theme) { return KTypography::scaled(theme, EventHeroCard::labelPoints); }
TextStyle nameStyle(const ThemeTokens& theme) {
    return KTypography::scaled(theme, EventHeroCard::namePoints, QFont::Medium);
}
TextStyle dateStyle(const ThemeTokens& theme) { return KTypography::scaled(theme, EventHeroCard::datePoints); }

FittedParagraph fittedName(const QString& name, const ThemeTokens& theme, qreal width) {
    return TextFitting::fitParagraph(name, nameStyle(theme), width, {.maximumLines = EventHeroCard::nameMaximumLines});
}

}  // namespace

EventHeroCard::EventHeroCard(const EventReference& day, Date now, QString dateLine, QWidget* parent)
    : KPlainButton(parent), day_(day), dateLine_(std::move(dateLine)) {
    setObjectName(QStringLiteral("heroCard"));
    setAccessibleName(QString::fromUtf8(ListTexts::heroLabel) + QStringLiteral(" ") +
                      QString::fromStdString(day->name()));
    // The height is not the layout's to stretch: it comes from heightForWidth().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (day->displayStyle() == DisplayStyle::text) {
        badge_ = new KNumberBadge(*day, now, numberSize, std::nullopt, this);
    } else {
        auto* badge = new CountdownBadgeView(this);
        badge->setDay(*day, now);
        badge_ = badge;
    }
    // Clicks on the badge have to reach the card beneath it, which is the button.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// What is left for the text beside the badge. With a card 600 wide and a badge 100 wide it is 600
// - 48 - 20 - 8 - 100 = 424. A card too narrow for its fixed parts gives 0, not a negative width.
qreal EventHeroCard::textWidth(qreal width) const {
    return std::max<qreal>(0, width - 2 * horizontalPadding - columnSpacing - minimumGap - badge_->sizeHint().width());
}

// Height of label, name and date with the two gaps between them, without the padding. The name
// counts with the lines it needs at this width, the date with one.
qreal EventHeroCard::columnHeight(qreal width) const {
    const ThemeTokens& theme = KEnv::of(this).theme;
    const FittedParagraph name = fittedName(QString::fromStdString(day_->name()), theme, textWidth(width));
    return labelStyle(theme).lineHeight() + lineSpacing + name.height + lineSpacing + dateStyle(theme).lineHeight();
}

int EventHeroCard::heightForWidth(int width) const {
    const qreal content = std::max(columnHeight(width), static_cast<qreal>(badge_->sizeHint().height()));
    // Content 70 high needs 106 with its padding and is raised to 114; content 90 high gives 126.
    // Rounding up keeps a fraction of a pixel from being cut off.
    return static_cast<int>(std::ceil(std::max(minimumHeight, content + 2 * verticalPadding)));
}

QSize EventHeroCard::sizeHint() const { return {preferredWidth, heightForWidth(preferredWidth)}; }

// Zero width lets the card shrink freely, while the height is the one its present width needs.
QSize EventHeroCard::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : preferredWidth)}; }

void EventHeroCard::resizeEvent(QResizeEvent* event) {
    KPlainButton::resizeEvent(event);
    const QSize badge = badge_->sizeHint();
    badge_->setGeometry(width() - static_cast<int>(horizontalPadding) - badge.width(), (height() - badge.height()) / 2,
                        badge.width(), badge.height());
    // Only a height that does not match the width asks for another layout, so a settled size
    // causes no further passes.
    if (height() != heightForWidth(width())) updateGeometry();
}

void EventHeroCard::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    const ThemeTokens& theme = env.theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first fill so that background and text fade together. The badge is a widget
    // of its own and does not paint through this painter.
    painter.setOpacity(contentOpacity());
    fillRoundedRect(painter, QRectF(rect()), theme.cornerRadiusLarge,
                    themeColor(theme, ThemeColorSlot::accentSoft, env.dark));

    const QColor secondary = themeColor(theme, ThemeColorSlot::textSecondary, env.dark);
    const qreal room = textWidth(width());
    const FittedParagraph name = fittedName(QString::fromStdString(day_->name()), theme, room);
    // Spare height is split evenly: a column of 70 in a card of 114 starts at 22.
    qreal y = (height() - columnHeight(width())) / 2;
    const qreal x = horizontalPadding;

    const TextStyle label = labelStyle(theme);
    qreal labelX = x;
    if (const auto image = SymbolLibrary::image("pin.fill")) {
        // A square as large as the label's font, centred in its line. Without an image the label
        // simply starts at the left padding.
        image->draw(painter, QRectF(x, y + (label.lineHeight() - label.pixelSize) / 2, label.pixelSize, label.pixelSize),
                    secondary);
        labelX += label.pixelSize + symbolSpacing;
    }
    label.draw(painter, QPointF(labelX, y + label.ascent()), QString::fromUtf8(ListTexts::heroLabel), secondary);
    y += label.lineHeight() + lineSpacing;

    const QColor primary = themeColor(theme, ThemeColorSlot::textPrimary, env.dark);
    for (const FittedParagraphLine& line : name.lines) {
        name.style.draw(painter, QPointF(x + line.x, y + line.baseline), line.text, primary);
    }
    y += name.height + lineSpacing;

    const TextStyle date = dateStyle(theme);
    // Fitted into the same room as the name, since columnHeight() reserves a single line for it.
    const FittedLine dateLine = TextFitting::fitLine({{dateLine_, date}}, room, {});
    KTypography::drawLine(painter, dateLine, QPointF(x, y), secondary);
}

}  // namespace kelvo

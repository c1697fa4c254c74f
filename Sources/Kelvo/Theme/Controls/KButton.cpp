/*
 * Measures, hit-tests and paints a rounded text button with an optional symbol before the title.
 * sizeHint() and paintEvent() both start from titleStyle(), read from the environment at each
 * call, and reserve the same symbol width, so the two must be changed together. The opacity comes
 * from the base class while the button is enabled and is fixed while it is disabled.
 */
#include "Kelvo/Theme/Controls/KButton.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

// The symbol beside a title is as tall as the title's line, with the platform label's gap.
constexpr qreal symbolGap = 5;

}  // namespace

KButton::KButton(const QString& title, bool primary, QWidget* parent) : KPlainButton(parent), primary_(primary) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KButton::setSystemImage(const std::string& symbol) {
    systemImage_ = symbol;
    // The symbol changes the size hint, so the layout must be told; a repaint alone would squeeze
    // the title.
    updateGeometry();
    update();
}

TextStyle KButton::titleStyle() const { return KTypography::scaled(KEnv::of(this).theme, fontPoints, QFont::Medium); }

QSize KButton::sizeHint() const {
    const TextStyle style = titleStyle();
    qreal width = TextFitting::width(text(), style) + 2 * horizontalPadding;
    if (!systemImage_.empty()) width += style.lineHeight() + symbolGap;
    // Rounded up so that the title is not left short of room: a title 40.3 wide with a line height
    // of 16 gives 71 by 34, and with a symbol 40.3 + 30 + 21 = 91.3, so 92.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(style.lineHeight() + 2 * verticalPadding))};
}

qreal KButton::contentOpacity() const { return isEnabled() ? KPlainButton::contentOpacity() : disabledOpacity; }

void KButton::changeEvent(QEvent* event) {
    KPlainButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

bool KButton::hitButton(const QPoint& position) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Tests the centre of the pixel, not its corner. Pixel (0, 0) becomes (0.5, 0.5), which lies
    // outside the rounding, so a press there misses the button.
    return shape.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void KButton::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());

    fillRoundedRect(
        painter, QRectF(rect()), cornerRadius,
        themeColor(env.theme, primary_ ? ThemeColorSlot::accent : ThemeColorSlot::backgroundSecondary, env.dark));

    const QColor foreground =
        themeColor(env.theme, primary_ ? ThemeColorSlot::onAccent : ThemeColorSlot::textPrimary, env.dark);
    const TextStyle style = titleStyle();
    const qreal symbolWidth = systemImage_.empty() ? 0 : style.lineHeight() + symbolGap;
    const qreal room = std::max<qreal>(0, width() - 2 * horizontalPadding - symbolWidth);
    const FittedLine line = TextFitting::fitLine({{text(), style}}, room, {});
    const qreal contentWidth = symbolWidth + line.width;
    // Symbol and title are centred as one group: in a width of 120, a symbol part of 21 and a
    // title of 40 start at 29.5, and the title at 50.5.
    const qreal left = (width() - contentWidth) / 2;
    const qreal top = (height() - line.height()) / 2;
    if (!systemImage_.empty()) {
        // A name that yields no image leaves its space blank, since symbolWidth depends only on
        // the name being set.
        if (const auto symbol = SymbolLibrary::image(systemImage_)) {
            symbol->draw(painter, QRectF(left, top, style.lineHeight(), style.lineHeight()), foreground);
        }
    }
    KTypography::drawLine(painter, line, QPointF(left + symbolWidth, top), foreground);
}

}  // namespace kelvo

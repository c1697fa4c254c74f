/*
 * Sizes, paints and hit-tests an alert button. Painting and hit-testing share one rounded shape,
 * so the area that takes a click is the area that is filled. The role chooses only the colours
 * here, and the theme is read anew for each measurement and paint.
 */
#include "Kelvo/Theme/Overlays/KDialogButton.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {
namespace {

constexpr qreal horizontalPadding = 15;
constexpr qreal verticalPadding = 9;

QPainterPath buttonShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, KDialogButton::cornerRadius, KDialogButton::cornerRadius);
    return shape;
}

}  // namespace

KDialogButton::KDialogButton(const QString& title, Role role, QWidget* parent) : KPlainButton(parent), role_(role) {
    setText(title);
    setAccessibleName(title);
    // Strong focus lets both Tab and a click focus the button.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TextStyle KDialogButton::titleStyle() const { return KTypography::scaled(KEnv::of(this).theme, 13, QFont::Medium); }

QSize KDialogButton::sizeHint() const {
    const TextStyle style = titleStyle();
    // Rounded up to whole pixels: a title 60 wide with a line height of 16 gives 60 + 30 = 90 by
    // 16 + 18 = 34.
    return {static_cast<int>(std::ceil(TextFitting::width(text(), style) + 2 * horizontalPadding)),
            static_cast<int>(std::ceil(style.lineHeight() + 2 * verticalPadding))};
}

bool KDialogButton::hitButton(const QPoint& position) const {
    // Half a pixel moves the test to the pixel's centre. At the corner, (0.5, 0.5) lies about 13.4
    // from the arc's centre at (10, 10), beyond the radius of 10, so a click there misses.
    return buttonShape(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void KDialogButton::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    const bool destructive = role_ == Role::destructive;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the pressed look fades the fill and the title together.
    painter.setOpacity(isDown() ? pressedOpacity : 1.0);
    const QColor red = systemColor(SystemColor::red, env.dark);
    QColor fill = destructive ? red : themeColor(env.theme, ThemeColorSlot::backgroundSecondary, env.dark);
    // Only the copy in fill becomes translucent; red stays opaque for the title.
    if (destructive) fill.setAlphaF(destructiveFillOpacity);
    painter.fillPath(buttonShape(QRectF(rect())), fill);
    const TextStyle style = titleStyle();
    const FittedLine line =
        TextFitting::fitLine({{text(), style}}, std::max<qreal>(0, width() - 2 * horizontalPadding), {});
    // Centres the fitted line, whose width may be less than that of the full title.
    KTypography::drawLine(painter, line, QPointF((width() - line.width) / 2, (height() - line.height()) / 2),
                          destructive ? red : themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
}

}  // namespace kelvo

/*
 * Paints a thin horizontal line, looking the theme up at each paint, so a repaint is enough to
 * show a changed colour.
 */
#include "Kelvo/Theme/Containers/KDivider.hpp"

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

KDivider::KDivider(int inset, QWidget* parent) : QWidget(parent), inset_(inset) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KDivider::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    // A width of 300 with an inset of 12 leaves a line of 276.
    QPainter(this).fillRect(rect().adjusted(inset_, 0, -inset_, 0), themeColor(env.theme, ThemeColorSlot::divider, env.dark));
}

}  // namespace kelvo

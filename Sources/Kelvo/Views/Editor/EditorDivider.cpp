/*
 * Paints a strip one unit high that widens with its layout. Theme and darkness are read at each
 * paint, so a repaint picks up a changed theme.
 */
#include "Kelvo/Views/Editor/EditorDivider.hpp"

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

EditorDivider::EditorDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EditorDivider::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::divider, env.dark));
}

}  // namespace kelvo

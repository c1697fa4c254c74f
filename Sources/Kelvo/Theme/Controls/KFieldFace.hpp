#pragma once

#include <QtGlobal>

class QWidget;

namespace kelvo {

// The face every input card of the kit wears: a rounded card background inside a divider outline,
// filling the widget.
void paintFieldFace(QWidget& widget, qreal cornerRadius);

}  // namespace kelvo

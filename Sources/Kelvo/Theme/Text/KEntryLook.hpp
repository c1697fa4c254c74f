#pragma once

#include <QtGlobal>

class QWidget;

namespace kelvo {

// A text entry drawn on a kit card: the theme's primary text and tertiary placeholder on no background
// of its own, at the given size scaled by the theme. Sets only what differs, so it may run on every
// repaint (the way the kit's environment announces a new look).
void applyEntryLook(QWidget& entry, qreal points);

}  // namespace kelvo

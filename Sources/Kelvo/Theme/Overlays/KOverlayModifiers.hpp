#pragma once

#include <functional>

#include <QList>

#include "Kelvo/Theme/Overlays/KDialogButton.hpp"
#include "Kelvo/Theme/Overlays/KPresentation.hpp"

namespace kelvo {

// A panel beside the presenting widget whose content sits in the popover body, with the kit's
// header unless the content draws its own.
KPresentation* kPopover(QWidget* presenter, KBinding<bool> isPresented, QString title, bool headerInContent,
                        qreal headerLeadingInset, std::function<QWidget*()> content);

// A sheet holding the kit's alert: the title, the message and the actions, both built when shown.
KPresentation* kAlert(QWidget* presenter, QString title, KBinding<bool> isPresented,
                      std::function<QList<KDialogButton*>()> actions, std::function<QString()> message);

}  // namespace kelvo

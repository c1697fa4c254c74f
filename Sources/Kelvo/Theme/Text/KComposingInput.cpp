/*
 * Finds the composing state by a dynamic cast; null and other widgets give false.
 */
#include "Kelvo/Theme/Text/KComposingInput.hpp"

#include <QWidget>

namespace kelvo {

bool KComposingInput::composing(const QWidget* widget) {
    const auto* input = dynamic_cast<const KComposingInput*>(widget);
    return input && input->isComposing();
}

}  // namespace kelvo

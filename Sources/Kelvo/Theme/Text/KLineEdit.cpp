#include "Kelvo/Theme/Text/KLineEdit.hpp"

#include <QInputMethodEvent>

namespace kelvo {

void KLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void KLineEdit::focusOutEvent(QFocusEvent* event) {
    // Leaving the field ends the composition; no empty preedit may follow.
    composing_ = false;
    QLineEdit::focusOutEvent(event);
}

}  // namespace kelvo

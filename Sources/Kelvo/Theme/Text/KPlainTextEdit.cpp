#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"

#include <QInputMethodEvent>

namespace kelvo {

void KPlainTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    composing_ = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void KPlainTextEdit::focusOutEvent(QFocusEvent* event) {
    // Leaving the field ends the composition; no empty preedit may follow.
    composing_ = false;
    QPlainTextEdit::focusOutEvent(event);
}

}  // namespace kelvo

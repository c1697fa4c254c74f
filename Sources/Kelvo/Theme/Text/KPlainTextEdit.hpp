#pragma once

#include <QPlainTextEdit>

#include "Kelvo/Theme/Text/KComposingInput.hpp"

namespace kelvo {

// The multi-line text field every view uses for text entry.
class KPlainTextEdit : public QPlainTextEdit, public KComposingInput {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

    bool isComposing() const override { return composing_; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool composing_ = false;
};

}  // namespace kelvo

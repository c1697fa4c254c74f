#pragma once

#include <QLineEdit>

#include "Kelvo/Theme/Text/KComposingInput.hpp"

namespace kelvo {

// The one-line text field every view uses for text entry.
class KLineEdit : public QLineEdit, public KComposingInput {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    bool isComposing() const override { return composing_; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool composing_ = false;
};

}  // namespace kelvo

#pragma once

class QWidget;

namespace kelvo {

// A kit text field that knows whether an input method is composing in it, so Esc can go to the
// input method instead of closing the overlay.
class KComposingInput {
public:
    virtual ~KComposingInput() = default;
    virtual bool isComposing() const = 0;

    // Whether `widget` is a kit field with a composition under way.
    static bool composing(const QWidget* widget);
};

}  // namespace kelvo

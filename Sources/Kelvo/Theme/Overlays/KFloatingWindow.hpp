#pragma once

#include <functional>

#include <QWidget>

namespace kelvo {

// The frameless panel of one overlay: a tool window transient for its parent window, so it stays
// above it without a taskbar entry and stays up when Kelvo is deactivated. Esc, Ctrl+W and the window
// manager's close ask `onClose`; the panel never closes itself.
class KFloatingWindow : public QWidget {
    Q_OBJECT

public:
    explicit KFloatingWindow(QWidget* parentWindow);

    static constexpr qreal cornerRadius = 16;

    std::function<void()> onClose;
    // An inactive panel that the window system activates anyway hands the activation on here.
    std::function<void()> onRefusedActivation;

    bool acceptsKeyboard() const { return acceptsKeyboard_; }
    void setAcceptsKeyboard(bool accepts);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestClose();

    bool acceptsKeyboard_ = true;
};

}  // namespace kelvo

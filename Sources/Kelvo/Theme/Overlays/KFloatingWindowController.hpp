#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include "Kelvo/Theme/Overlays/KFloatingWindow.hpp"

namespace kelvo {

// Owns one overlay's panel: places it over its parent once, keeps it the size of its content, follows
// the parent's moves and lets only the active panel take the keyboard.
class KFloatingWindowController : public QObject {
    Q_OBJECT

public:
    KFloatingWindowController(QWidget* parentWindow, std::function<void()> onClose);
    ~KFloatingWindowController() override;

    static constexpr qreal resizeTolerance = 0.5;

    KFloatingWindow* window() const { return window_; }
    bool isPresented() const { return presented_; }
    bool isActive() const { return active_; }

    // The panel's whole content; a layout request on it resizes the panel on the next turn.
    void setRoot(QWidget* root);
    // Keyboard permission; a panel that has just become active is activated and raised.
    void update(bool active);
    // The content's size after its layout has settled.
    QSizeF fittingSize() const;
    // Ignored before `present` and for a size of 1 or less either way; the top-left corner stays.
    void resizeToFit(const QSizeF& size);
    // Once: places the panel inside the visible frame, beside `anchor` when it is not empty, else
    // over its parent, and shows it.
    void present(const QRectF& visibleFrame, bool show, const QRectF& anchor = {});
    // Asks nothing of the overlay any more and takes the panel away.
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> parentWindow_;
    QPointer<KFloatingWindow> window_;
    QPointer<QWidget> root_;
    bool presented_ = false;
    bool active_ = false;
};

}  // namespace kelvo

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kelvo {

// The focus indicator of every control: a ring in the theme's accent around the widget that the
// keyboard (Tab, Backtab, a shortcut) moved the focus to. A click moves the focus without it. One
// ring for the application; it sits beside the focused widget, above it, and lets the mouse through.
class KFocusRing : public QObject {
public:
    // Starts the ring once for the running application; later calls do nothing.
    static void install();
    // The ring while it shows around a widget; none otherwise.
    static QWidget* shownRing();
    static QWidget* target();

    static constexpr int outset = 2;
    static constexpr qreal width = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void follow(QWidget* widget);
    void place();
    void leave();

    QPointer<QWidget> target_;
    QPointer<QWidget> ring_;
};

}  // namespace kelvo

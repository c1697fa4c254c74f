#pragma once

#include <optional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace kelvo {

// The overlay scroller of a scroll area: no track, only a knob 4 wide with radius 2 whose far side
// lies 2 inside the edge, white (dark) or black (light) at 0.32. Shown while the content scrolls or the
// pointer is over the area, faded about a second later; the knob drags. It follows the area's own
// vertical scroll bar, which stays hidden.
class KThinScroller : public QWidget {
    Q_OBJECT

public:
    explicit KThinScroller(QAbstractScrollArea* area);

    static constexpr int thickness = 15;
    static constexpr qreal knobWidth = 4;
    static constexpr qreal knobInset = 2;
    static constexpr qreal knobRadius = 2;
    static constexpr qreal knobAlpha = 0.32;
    static constexpr qreal minimumKnobLength = 20;
    static constexpr int visibleMilliseconds = 1000;

    // Empty when nothing scrolls.
    QRectF knobRect() const;
    // Shown now (until the fade).
    bool isShown() const { return shown_; }
    void flash();
    void placeInArea();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* bar() const;
    void hideNow();

    QPointer<QAbstractScrollArea> area_;
    QTimer fade_;
    bool shown_ = false;
    bool hovered_ = false;
    // The knob's offset under the pointer while it is dragged.
    std::optional<qreal> grip_;
};

}  // namespace kelvo

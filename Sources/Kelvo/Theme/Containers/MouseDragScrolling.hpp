#pragma once

#include <optional>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QMouseEvent;
class QWidget;

namespace kelvo {

// Scrolls a scroll area's content by pressing the left button on it and dragging up or down. A press
// is held back until it is a drag (past the platform's drag distance, with content more than 1 taller
// than the viewport) or not: a press released without a drag reaches the widget under the pointer as
// press and release, and a movement that cannot scroll hands the press over at once. The content
// follows the pointer point for point and stops at either end; nothing coasts after the release.
class MouseDragScrolling : public QObject {
    Q_OBJECT

public:
    explicit MouseDragScrolling(QAbstractScrollArea* area);
    ~MouseDragScrolling() override;

    bool isDragging() const { return press_ && press_->dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPointer<QWidget> target;
        QPoint local;
        QPoint global;
        Qt::KeyboardModifiers modifiers;
        int valueAtPress = 0;
        bool dragging = false;
    };

    void watch(QObject* object);
    QAbstractScrollArea* area() const;
    bool contentTallerThanViewport() const;
    void replay(QWidget* target, QEvent::Type type, const QPoint& local, const QPoint& global,
                Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    QPointer<QObject> area_;
    std::vector<QPointer<QObject>> watched_;
    std::optional<Press> press_;
    bool replaying_ = false;
};

}  // namespace kelvo

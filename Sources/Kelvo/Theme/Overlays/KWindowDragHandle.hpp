#pragma once

#include <QWidget>

#include "Kelvo/Theme/Environment/KAccessible.hpp"

namespace kelvo {

// The strip by which a panel is dragged, also out of the main window: a press hands the drag to the
// window manager.
class KWindowDragHandle : public QWidget, public KAccessibleElement {
    Q_OBJECT

public:
    explicit KWindowDragHandle(QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace kelvo

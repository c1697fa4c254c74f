#pragma once

#include <QPoint>
#include <QWidget>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo {

class WidgetHost;

// One placed widget: a frameless window kept below the others (on X11; Wayland lets a window
// neither stay below nor place itself), drawn by its bundle. A drag moves it; a click opens its link.
class WidgetWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 23;
    // Travel below which a press and release count as a click.
    static constexpr int clickTravel = 4;

    WidgetWindow(WidgetHost& host, QString id);

    static QSizeF familySize(WidgetBundle::Family family);
    void resizeToFamily();
    const QString& id() const { return id_; }
    // The right-click menu, built afresh each time from the widget's declaration.
    QMenu* buildMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WidgetHost& host_;
    QString id_;
    QPoint pressGlobal_;
    QPoint pressWindow_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace kelvo

#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

#include "Kelvo/Services/MenuBar/MenuBarController.hpp"

class QLabel;

namespace kelvo {

// Stands in for the tray panel until it comes: the tray item's text and two of the panel's own
// actions.
class MenuBarPanelStandIn : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showMain;
        std::function<void()> quit;
        std::function<void(QColor)> onBackgroundChange;
    };

    MenuBarPanelStandIn(const MenuBarLabelModel& labels, Actions actions, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int minimumPanelWidth = 320;
    static constexpr int minimumLabelHeight = 72;
    static constexpr int footerHorizontalMargin = 18;
    static constexpr int footerVerticalMargin = 12;

    void showLabel();
    void reportBackground();

    const MenuBarLabelModel& labels_;
    Actions actions_;
    QLabel* text_;
    QColor reported_;
};

// The content factory the application hands the tray item.
QWidget* makeMenuBarPanelStandIn(const MenuBarController::PanelContext& context);

}  // namespace kelvo

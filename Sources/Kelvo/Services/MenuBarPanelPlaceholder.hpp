#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

class QLabel;

namespace kelvo {

class MenuBarLabelModel;

// The panel's content until the panel of days exists: the tray item's text and two of the panel's
// own actions.
class MenuBarPanelPlaceholder : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showMain;
        std::function<void()> quit;
        std::function<void(QColor)> onBackgroundChange;
    };

    MenuBarPanelPlaceholder(const MenuBarLabelModel& labels, Actions actions, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showLabel();
    void reportBackground();

    const MenuBarLabelModel& labels_;
    Actions actions_;
    QLabel* text_;
    QColor reported_;
};

}  // namespace kelvo

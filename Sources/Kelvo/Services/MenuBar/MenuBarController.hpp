#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include "Kelvo/Services/MenuBar/MenuBarLabelPresenter.hpp"
#include "KelvoPlatform/Tray/PanelWindow.hpp"
#include "KelvoPlatform/Tray/StatusItem.hpp"

class QWidget;

namespace kelvo {

class MenuBarLabelModel;
class SystemAppearance;
class UserDefaults;

// Kelvo's presence in the desktop panel: the tray item showing the featured day in the chosen
// menu-bar style, and the panel it opens. Main thread only; every operation is silent when the
// desktop has no tray.
class MenuBarController : public QObject {
    Q_OBJECT

public:
    // What the panel's content is built with.
    struct PanelContext {
        const MenuBarLabelModel& labels;
        std::function<void(QColor)> onBackgroundChange;
        std::function<void()> showMain;
        std::function<void()> quit;
    };
    using PanelContentFactory = std::function<QWidget*(const PanelContext&)>;

    struct Environment {
        MenuBarLabelModel& labels;
        UserDefaults& defaults;
        SystemAppearance& appearance;
        std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
        // AppClock's unforced tick.
        std::function<void()> tickClock;
        // Wraps the panel's content in the themed root surface.
        std::function<QWidget*(QWidget* content)> surface;
        PanelWindow::MonotonicClock monotonicClock = PanelWindow::steadyClock();
        // The tint of template images in the panel.
        std::function<QColor(bool systemDark)> panelTint;

        static Environment application();
    };

    explicit MenuBarController(Environment environment, QObject* parent = nullptr);
    ~MenuBarController() override;

    static MenuBarController& shared();

    // Set by the application before start(); an empty panel without one.
    void setPanelContentFactory(PanelContentFactory factory) { panelFactory_ = std::move(factory); }
    void setShowMain(std::function<void()> showMain) { showMain_ = std::move(showMain); }
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

    // Makes the tray item, the panel and the observers once.
    void start();
    // After start(), on a desktop whose tray came later: the item that had no place is made again
    // where there is one now, showing what it would have shown.
    void adoptTray();
    // Ticks the clock, then opens the panel by the point (top right without one); nothing while open.
    void show(std::optional<QPoint> at = std::nullopt);
    // The tray item's click: closes the open panel, else opens it.
    void toggle(std::optional<QPoint> at = std::nullopt);
    void closePanel();

    bool isPanelShown() const;
    StatusItem* statusItem() const { return item_.get(); }
    PanelWindow* panel() const { return panel_.get(); }
    // What the item last showed, untinted.
    const std::optional<MenuBarLabel>& lastLabel() const { return lastLabel_; }

private:
    QString menuBarStyle() const;
    QString sortMode() const;
    void settingsChanged();
    void updateLabel();
    void handOver();
    void useItem(std::unique_ptr<StatusItem> item);

    Environment environment_;
    PanelContentFactory panelFactory_;
    std::function<void()> showMain_;
    std::function<void()> quit_;
    std::unique_ptr<StatusItem> item_;
    std::unique_ptr<PanelWindow> panel_;
    QString lastSortMode_ = QStringLiteral("daysAsc");
    QString lastMenuBarStyle_ = QStringLiteral("compact");
    std::optional<MenuBarLabelModel::State> lastRenderedState_;
    std::optional<QString> lastRenderedStyle_;
    std::optional<MenuBarLabel> lastLabel_;
};

}  // namespace kelvo

#pragma once

#include <functional>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include "Kelvo/KelvoApp/AppServices.hpp"
#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Services/Shell/MainWindowController.hpp"

namespace kelvo {

// The application's commands, as actions with application-wide shortcuts in the main window's
// menu bar. Those that need the store do nothing before the gate is ready.
class AppCommands : public QObject {
    Q_OBJECT

public:
    struct Actions {
        QAction* settings;
        QAction* newDay;
        QAction* showMain;
        QAction* showPanel;
        QAction* close;
        QAction* undo;
        QAction* redo;
        QAction* quit;
    };

    // `windows` holds the application's undo stack and the main window's overlays.
    AppCommands(QMainWindow& window, const StartupGate& gate, AppRouter& router, MainWindowController& windows,
                AppServices services, std::function<void()> quit);

    const Actions& actions() const { return actions_; }

private:
    QAction* add(QMenu& menu, const QString& title, const QKeySequence& shortcut, std::function<void()> action);
    void undo(bool redo);
    void closeTopmost(QMainWindow& window);
    // Undo and redo are enabled while the focused text field, or else the stack, has a step to take.
    void followUndoState();
    void refreshUndoState();

    const StartupGate& gate_;
    AppRouter& router_;
    MainWindowController& windows_;
    AppServices services_;
    Actions actions_{};
    QPointer<QObject> watchedText_;
};

}  // namespace kelvo

#pragma once

#include <functional>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QUndoStack>

#include "Kelvo/KelvoApp/AppServices.hpp"
#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"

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
        QAction* undo;
        QAction* redo;
        QAction* quit;
    };

    AppCommands(QMainWindow& window, const StartupGate& gate, AppRouter& router, QUndoStack& undoStack,
                AppServices services, std::function<void()> quit);

    const Actions& actions() const { return actions_; }

private:
    QAction* add(QMenu& menu, const QString& title, const QKeySequence& shortcut, std::function<void()> action);
    void undo(bool redo);

    const StartupGate& gate_;
    AppRouter& router_;
    QUndoStack& undoStack_;
    AppServices services_;
    Actions actions_{};
};

}  // namespace kelvo

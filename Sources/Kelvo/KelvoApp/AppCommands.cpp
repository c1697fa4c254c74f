#include "Kelvo/KelvoApp/AppCommands.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kelvo {

AppCommands::AppCommands(QMainWindow& window, const StartupGate& gate, AppRouter& router, QUndoStack& undoStack,
                         AppServices services, std::function<void()> quit)
    : QObject(&window), gate_(gate), router_(router), undoStack_(undoStack), services_(std::move(services)) {
    QMenuBar& bar = *window.menuBar();
    QMenu& application = *bar.addMenu(QStringLiteral("Kelvo"));
    QMenu& file = *bar.addMenu(QStringLiteral("文件"));
    QMenu& edit = *bar.addMenu(QStringLiteral("编辑"));

    actions_.settings = add(application, QStringLiteral("设置…"), QKeySequence(QStringLiteral("Ctrl+,")), [this, &window] {
        if (!gate_.ready()) return;
        if (services_.closePanel) services_.closePanel();
        if (router_.openPreferences()) router_.openPreferences()();
        window.activateWindow();
    });
    actions_.newDay = add(file, QStringLiteral("新建日子"), QKeySequence(QStringLiteral("Ctrl+N")), [this] {
        if (gate_.ready()) router_.create(std::nullopt);
    });
    actions_.showMain = add(file, QStringLiteral("显示主窗口"), QKeySequence(QStringLiteral("Ctrl+0")), [this] { router_.showMain(); });
    actions_.showPanel = add(file, QStringLiteral("查看状态栏日子"), QKeySequence(QStringLiteral("Ctrl+Shift+M")), [this] {
        if (gate_.ready() && services_.showPanel) services_.showPanel();
    });
    actions_.undo = add(edit, QStringLiteral("撤销"), QKeySequence(QStringLiteral("Ctrl+Z")), [this] { undo(false); });
    actions_.redo = add(edit, QStringLiteral("重做"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [this] { undo(true); });
    application.addSeparator();
    actions_.quit = add(application, QStringLiteral("退出Kelvo"), QKeySequence(QStringLiteral("Ctrl+Q")), std::move(quit));
}

QAction* AppCommands::add(QMenu& menu, const QString& title, const QKeySequence& shortcut, std::function<void()> action) {
    QAction* item = menu.addAction(title);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::ApplicationShortcut);
    // Kelvo's own titles and places, whatever the style would move to an application menu.
    item->setMenuRole(QAction::NoRole);
    connect(item, &QAction::triggered, this, [action = std::move(action)] {
        if (action) action();
    });
    return item;
}

void AppCommands::undo(bool redo) {
    // Typing is undone in the focused text field first; everything else on the application's stack.
    QWidget* focused = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        redo ? line->redo() : line->undo();
    } else if (auto* text = qobject_cast<QTextEdit*>(focused)) {
        redo ? text->redo() : text->undo();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        redo ? plain->redo() : plain->undo();
    } else {
        redo ? undoStack_.redo() : undoStack_.undo();
    }
}

}  // namespace kelvo

/*
 * Builds the menu bar's actions and sends each on to the router, the services or the window. Undo
 * and redo serve two histories, the focused text field's and the application's stack.
 * followUndoState listens for focus moves and for changes in either history, and refreshUndoState
 * then works out afresh which of the two actions is enabled. The constructor must create the
 * actions before followUndoState, which ends with a refresh that dereferences them.
 */
#include "Kelvo/KelvoApp/AppCommands.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "Kelvo/Services/Shell/OverlayWindows.hpp"

namespace kelvo {
namespace {

struct UndoState {
    bool undo = false;
    bool redo = false;
};

// What the focused text field can undo and redo; none when no text field has the focus.
std::optional<UndoState> textUndoState(QWidget* focused) {
    // QLineEdit keeps its history itself, without a QTextDocument, so it is asked directly.
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        if (line->isReadOnly()) return std::nullopt;
        return UndoState{line->isUndoAvailable(), line->isRedoAvailable()};
    }
    QTextDocument* document = nullptr;
    // These two classes are unrelated but both edit a QTextDocument, so at most one cast succeeds
    // and one query serves both. A null widget fails all the casts and gives nullopt.
    if (auto* text = qobject_cast<QTextEdit*>(focused); text && !text->isReadOnly()) document = text->document();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focused); plain && !plain->isReadOnly()) document = plain->document();
    if (!document) return std::nullopt;
    return UndoState{document->isUndoAvailable(), document->isRedoAvailable()};
}

}  // namespace

// The window is the parent and deletes this object; the gate, router and window controller are
// held by reference and must outlive it.
AppCommands::AppCommands(QMainWindow& window, const StartupGate& gate, AppRouter& router, MainWindowController& windows,
                         AppServices services, std::function<void()> quit)
    : QObject(&window), gate_(gate), router_(router), windows_(windows), services_(std::move(services)) {
    QMenuBar& bar = *window.menuBar();
    QMenu& application = *bar.addMenu(QStringLiteral("Kelvo"));
    QMenu& file = *bar.addMenu(QStringLiteral("文件"));
    QMenu& edit = *bar.addMenu(QStringLiteral("编辑"));

    actions_.settings = add(application, QStringLiteral("设置…"), QKeySequence(QStringLiteral("Ctrl+,")), [this, &window] {
        // Readiness is tested at each trigger, since the gate may open long after the action is
        // built.
        if (!gate_.ready()) return;
        if (services_.closePanel) services_.closePanel();
        // openPreferences() hands back the function set on the router, which is tested for being
        // empty and then called by the second pair of parentheses.
        if (router_.openPreferences()) router_.openPreferences()();
        window.activateWindow();
    });
    actions_.newDay = add(file, QStringLiteral("新建日子"), QKeySequence(QStringLiteral("Ctrl+N")), [this] {
        if (gate_.ready()) router_.create(std::nullopt);
    });
    // No gate check here, so the window can be brought up while start-up is still waiting.
    actions_.showMain = add(file, QStringLiteral("显示主窗口"), QKeySequence(QStringLiteral("Ctrl+0")), [this] { router_.showMain(); });
    actions_.showPanel = add(file, QStringLiteral("查看状态栏日子"), QKeySequence(QStringLiteral("Ctrl+Shift+M")), [this] {
        if (gate_.ready() && services_.showPanel) services_.showPanel();
    });
    // The application-wide shortcut that add sets is narrowed below to this window.
    actions_.close = add(file, QStringLiteral("关闭窗口"), QKeySequence(QStringLiteral("Ctrl+W")),
                         [this, &window] { closeTopmost(window); });
    // An overlay's panel is a window of its own and closes itself on Ctrl+W.
    actions_.close->setShortcutContext(Qt::WindowShortcut);
    actions_.undo = add(edit, QStringLiteral("撤销"), QKeySequence(QStringLiteral("Ctrl+Z")), [this] { undo(false); });
    actions_.redo = add(edit, QStringLiteral("重做"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [this] { undo(true); });
    application.addSeparator();
    actions_.quit = add(application, QStringLiteral("退出Kelvo"), QKeySequence(QStringLiteral("Ctrl+Q")), std::move(quit));
    followUndoState();
}

// The menu owns the returned action, while the connection has this object as its context and ends
// with it. An empty function is allowed and makes an item that does nothing.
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

// One press takes away one layer: while there are overlay entries the top one is asked to close
// and the window stays. Without an overlay object, or with no entries, the window itself closes.
void AppCommands::closeTopmost(QMainWindow& window) {
    OverlayWindows* overlays = windows_.overlayWindows();
    if (overlays && overlays->entryCount() > 0) {
        overlays->closeTop();
    } else {
        window.close();
    }
}

void AppCommands::undo(bool redo) {
    // Typing is undone in the focused text field first; everything else on the application's stack.
    QWidget* focused = QApplication::focusWidget();
    QUndoStack& stack = windows_.undo();
    // The focused widget's type picks the history; an editable field with no step left does not
    // hand over to the stack.
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        redo ? line->redo() : line->undo();
    } else if (auto* text = qobject_cast<QTextEdit*>(focused)) {
        redo ? text->redo() : text->undo();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        redo ? plain->redo() : plain->undo();
    } else {
        redo ? stack.redo() : stack.undo();
    }
    refreshUndoState();
}

// Meant to run once, as a second call would double the connections.
void AppCommands::followUndoState() {
    QUndoStack& stack = windows_.undo();
    connect(&stack, &QUndoStack::canUndoChanged, this, &AppCommands::refreshUndoState);
    connect(&stack, &QUndoStack::canRedoChanged, this, &AppCommands::refreshUndoState);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The field that lost the focus is let go first, so connections do not pile up as the
        // focus comes and goes. The QPointer is null if that object has been destroyed meanwhile.
        if (watchedText_) disconnect(watchedText_, nullptr, this, nullptr);
        watchedText_ = nullptr;
        QObject* source = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(now)) {
            source = line;
            // QLineEdit has no signal for undo availability, so changes of its text stand in for
            // one.
            connect(line, &QLineEdit::textChanged, this, &AppCommands::refreshUndoState);
        } else if (auto* text = qobject_cast<QTextEdit*>(now)) {
            source = text->document();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(now)) {
            source = plain->document();
        }
        // A line edit or a null source fails this cast, so only documents are connected here.
        if (auto* document = qobject_cast<QTextDocument*>(source)) {
            connect(document, &QTextDocument::undoAvailable, this, &AppCommands::refreshUndoState);
            connect(document, &QTextDocument::redoAvailable, this, &AppCommands::refreshUndoState);
        }
        watchedText_ = source;
        refreshUndoState();
    });
    refreshUndoState();
}

void AppCommands::refreshUndoState() {
    const QUndoStack& stack = windows_.undo();
    // Both flags come from the same history: a field that can undo but not redo gives {true,
    // false}, even while the stack has a step to redo.
    const UndoState state = textUndoState(QApplication::focusWidget()).value_or(UndoState{stack.canUndo(), stack.canRedo()});
    actions_.undo->setEnabled(state.undo);
    actions_.redo->setEnabled(state.redo);
}

}  // namespace kelvo

/*
 * Drives the application's commands through real QAction triggers and key presses and observes
 * what they cause. Callbacks handed to the commands append to one log per harness, while effects
 * on settings, router, undo stack and window are read from those objects directly. The gate
 * decides whether settings, new day and show panel have an effect, keyboard focus decides where
 * undo and redo go, and the number of open overlays decides what close shuts. Tests that depend on
 * focus or key shortcuts therefore show and activate the window first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QUndoCommand>

#include "Kelvo/KelvoApp/AppCommands.hpp"
#include "Kelvo/Services/Shell/OverlayWindows.hpp"
#include "ShellHarness.hpp"

namespace kelvo {
namespace {

// Members of the base are constructed before the ones here, and the constructor body runs last, so
// the commands can be handed references to gate, router, windows and window without meeting a
// half-built object.
struct CommandsHarness : testing::ShellHarness {
    CommandsHarness() {
        AppServices shell;
        shell.closePanel = [this] { log.push_back("close panel"); };
        shell.showPanel = [this] { log.push_back("show panel"); };
        commands = new AppCommands(window, gate, router, windows, shell, [this] { log.push_back("quit requested"); });
        router.setOpenPreferences([this] { log.push_back("open preferences"); });
        // Starts on so that showing the main window has something visible to change: a later false
        // proves the command ran.
        defaults.set("menuBarOnly", true);
    }

    QMainWindow window;
    // A reference to the stack the commands work on, so a step pushed here is the step their undo
    // action takes back.
    QUndoStack& undoStack = windows.undo();
    AppCommands* commands;
};

TEST(AppCommandsTests, TheCommandsCarryTheirTitlesAndApplicationWideShortcuts) {
    CommandsHarness harness;
    const AppCommands::Actions& a = harness.commands->actions();
    const std::vector<std::tuple<QAction*, QString, QString>> expected{
        {a.settings, "设置…", "Ctrl+,"},     {a.newDay, "新建日子", "Ctrl+N"},   {a.showMain, "显示主窗口", "Ctrl+0"},
        {a.showPanel, "查看状态栏日子", "Ctrl+Shift+M"}, {a.undo, "撤销", "Ctrl+Z"}, {a.redo, "重做", "Ctrl+Shift+Z"},
        {a.quit, "退出Kelvo", "Ctrl+Q"},
    };
    for (const auto& [action, title, shortcut] : expected) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(action->text(), title);
        EXPECT_EQ(action->shortcut(), QKeySequence(shortcut));
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
        // Qt fires an action's shortcut only once the action is attached to some object, whatever
        // its shortcut context says.
        EXPECT_FALSE(action->associatedObjects().isEmpty()) << "in the window's menu bar";
    }
}

TEST(AppCommandsTests, BeforeReadyOnlyShowingTheWindowUndoAndQuitAct) {
    CommandsHarness harness;
    const AppCommands::Actions& a = harness.commands->actions();
    for (QAction* action : {a.settings, a.newDay, a.showPanel}) action->trigger();
    EXPECT_TRUE(harness.log.empty());
    EXPECT_EQ(harness.router.editor(), std::nullopt);
    EXPECT_TRUE(harness.defaults.boolean("menuBarOnly"));

    a.showMain->trigger();
    EXPECT_FALSE(harness.defaults.boolean("menuBarOnly"));
    a.quit->trigger();
    // Comparing the whole log also shows that the earlier triggers, showing the window included,
    // reached none of the logging callbacks.
    EXPECT_EQ(harness.log, (std::vector<std::string>{"quit requested"}));
}

TEST(AppCommandsTests, AfterReadyTheCommandsReachTheirTargets) {
    CommandsHarness harness;
    harness.gate.becomeReady();
    const AppCommands::Actions& a = harness.commands->actions();
    a.settings->trigger();
    a.showPanel->trigger();
    // The settings command accounts for the first two entries: it closes the panel before it opens
    // the preferences.
    EXPECT_EQ(harness.log, (std::vector<std::string>{"close panel", "open preferences", "show panel"}));
    a.newDay->trigger();
    ASSERT_TRUE(harness.router.editor());
    // An editor without an event ID is one for a new day, not for an existing one.
    EXPECT_EQ(harness.router.editor()->eventID, std::nullopt);
}

TEST(AppCommandsTests, UndoGoesToTheFocusedTextFieldFirstElseToTheApplicationsStack) {
    CommandsHarness harness;
    auto* field = new QLineEdit(&harness.window);
    harness.window.setCentralWidget(field);
    harness.window.show();
    QApplication::setActiveWindow(&harness.window);
    int stackValue = 0;
    struct Increment : QUndoCommand {
        explicit Increment(int& value) : value_(value) {}
        void redo() override { ++value_; }
        void undo() override { --value_; }
        int& value_;
    };
    // QUndoStack::push runs redo at once, so stackValue goes from 0 to 1 here without any action.
    // The stack owns the command from now on.
    harness.undoStack.push(new Increment(stackValue));
    const AppCommands::Actions& a = harness.commands->actions();

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("abc"));
    a.undo->trigger();
    // QLineEdit merges uninterrupted typing into one undo step, so a single undo removes all three
    // letters.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(stackValue, 1) << "the stack is left alone while typing is undone";
    a.redo->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    // Without focus the field keeps its text and its own history, and the same two actions now
    // move stackValue from 1 to 0 and back.
    field->clearFocus();
    harness.window.setFocus();
    a.undo->trigger();
    EXPECT_EQ(stackValue, 0);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    a.redo->trigger();
    EXPECT_EQ(stackValue, 1);
}

// A step whose effect can be counted. It refers to an int of the test, which is destroyed before
// the harness and its stack; that works because deleting a command runs neither undo nor redo.
struct Increment : QUndoCommand {
    explicit Increment(int& value) : value_(value) {}
    void redo() override { ++value_; }
    void undo() override { --value_; }
    int& value_;
};

TEST(AppCommandsTests, UndoAndRedoAreEnabledOnlyWhileThereIsAStepToTake) {
    CommandsHarness harness;
    auto* field = new QLineEdit(&harness.window);
    harness.window.setCentralWidget(field);
    harness.window.show();
    QApplication::setActiveWindow(&harness.window);
    harness.window.setFocus();
    const AppCommands::Actions& a = harness.commands->actions();
    int value = 0;
    // Reads the enabled state right after a push or a trigger with no wait in between, so the
    // actions have to follow those changes immediately.
    const auto expect = [&](bool undo, bool redo, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(a.undo->isEnabled(), undo);
        EXPECT_EQ(a.redo->isEnabled(), redo);
    };

    expect(false, false, "nothing done yet");
    harness.undoStack.push(new Increment(value));
    expect(true, false, "a step on the stack");
    a.undo->trigger();
    expect(false, true, "the step undone");

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // The stack still holds a step to redo here, so two disabled actions prove that the state
    // comes from the field.
    expect(false, false, "an untouched field has the focus, whatever the stack holds");
    QTest::keyClicks(field, QStringLiteral("ab"));
    expect(true, false, "typing in the field");
    a.undo->trigger();
    expect(false, true, "the typing undone");
    EXPECT_EQ(value, 0) << "the stack is left alone while the field has the focus";

    field->clearFocus();
    harness.window.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }));
    expect(false, true, "back on the stack");
}

// Stands in for open overlays with a plain counter, which the test sets to a starting depth and
// reads back after each close.
class CountingOverlays : public OverlayWindows {
public:
    void showWindows() override {}
    void hideWindows() override {}
    int entryCount() const override { return entries; }
    void closeTop() override { --entries; }
    int entries = 0;
};

TEST(AppCommandsTests, CloseShutsTheTopOverlayFirstThenTheWindow) {
    CommandsHarness harness;
    CountingOverlays overlays;
    overlays.entries = 2;
    harness.windows.setOverlayWindows(&overlays);
    harness.window.show();
    QApplication::setActiveWindow(&harness.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window));
    const AppCommands::Actions& a = harness.commands->actions();
    EXPECT_EQ(a.close->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));

    // Sends the key instead of triggering the action, so the shortcut's delivery is covered too.
    // Starting from 2, the presses leave 1, then 0, and the third finds no overlay and closes the
    // window.
    QTest::keyClick(&harness.window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(overlays.entries, 1);
    EXPECT_TRUE(harness.window.isVisible());
    QTest::keyClick(&harness.window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(overlays.entries, 0);
    EXPECT_TRUE(harness.window.isVisible());
    QTest::keyClick(&harness.window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(harness.window.isVisible());
}

}  // namespace
}  // namespace kelvo

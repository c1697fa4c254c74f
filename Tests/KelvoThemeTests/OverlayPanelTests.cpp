/*
 * Opens sheets over a shown main window and checks dimming, keyboard closing, following the
 * window's moves and theming. A test builds a Stack, flips its KState flags to open or close
 * sheets, settles so that queued mounting runs, then reads the panels back from the store by stack
 * index. The flags and the store describe the same state from two sides, so a test changes one and
 * checks the other. Pointers to panels and contents are read only after the sheet that creates
 * them has opened.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KPanelRoot.hpp"
#include "Kelvo/Theme/Overlays/KPresentation.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "OverlayFixtures.hpp"

namespace kelvo {
namespace {

using testing::HostedWindow;
using testing::near;
using testing::over;

// Sheets opened from the main window's content, and one nested in the first when asked.
struct Stack {
    HostedWindow hosted;
    KState<bool> lower{false};
    KState<bool> upper{false};
    KState<bool> nested{false};
    // Null until the lower sheet's builder has run; each run of the builder overwrites it. The
    // same holds for field and the upper sheet.
    QWidget* lowerContent = nullptr;
    KLineEdit* field = nullptr;

    // The builders capture this, so a Stack has to stay where it was constructed for as long as
    // its sheets can open.
    Stack() {
        auto* presenter = new QWidget(hosted.content);
        hosted.content->layout()->addWidget(presenter);
        kSheet(presenter, lower.binding(), QStringLiteral("下层"), [this] {
            lowerContent = testing::sizedContent(300, 200);
            // The nested presenter sits inside the lower sheet's content, which makes the nested
            // entry a child of the lower one. It exists only once lower has been built, so nested
            // can open only after that.
            auto* inner = new QWidget(lowerContent);
            kSheet(inner, nested.binding(), QStringLiteral("嵌套"), [] { return testing::sizedContent(120, 90); });
            return lowerContent;
        });
        kSheet(presenter, upper.binding(), QStringLiteral("上层"), [this] {
            auto* content = testing::sizedContent(200, 100);
            field = new KLineEdit(content);
            return content;
        });
    }

    // Index 0 is the bottom of the stack. An index past the end throws from at() instead of
    // reading beyond the entries.
    QWidget* panel(std::size_t index) const { return hosted.store().window(hosted.store().entries().at(index).id); }
};

TEST(OverlayPanelTests, AnOpenOverlayDimsAndDisablesTheMainWindowsContent) {
    Stack stack;
    // Five pixels right of and below the button's corner, so the sample misses the button. The
    // button's geometry is already in content coordinates and is then mapped to the window, which
    // is what gets grabbed.
    const QPoint probe = stack.hosted.button->geometry().bottomRight() + QPoint(5, 5);
    const QPoint inWindow = stack.hosted.content->mapTo(stack.hosted.window.get(), probe);
    const QColor before = stack.hosted.window->grab().toImage().pixelColor(inWindow);
    QSignalSpy clicks(stack.hosted.button, &QAbstractButton::clicked);

    stack.lower.set(true);
    HostedWindow::settle();
    // Black at 0.24 leaves 0.76 of each channel: a channel of 255 would become about 194.
    EXPECT_TRUE(near(stack.hosted.window->grab().toImage().pixelColor(inWindow), over(Qt::black, 0.24, before)));
    EXPECT_FALSE(stack.hosted.content->isEnabled());
    // The click is sent straight to the button, so it tests the disabled state inherited from the
    // content, not whether something covers the button.
    QTest::mouseClick(stack.hosted.button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    ASSERT_NE(stack.panel(0), nullptr);
    EXPECT_EQ(stack.panel(0)->windowTitle(), QStringLiteral("下层"));

    stack.lower.set(false);
    HostedWindow::settle();
    EXPECT_TRUE(near(stack.hosted.window->grab().toImage().pixelColor(inWindow), before));
    EXPECT_TRUE(stack.hosted.content->isEnabled());
}

TEST(OverlayPanelTests, EscClosesOnlyTheActiveTopPanelUnlessAnInputMethodIsComposing) {
    Stack stack;
    stack.lower.set(true);
    // Lower is set before upper, and this order is what puts them at stack indexes 0 and 1.
    stack.upper.set(true);
    HostedWindow::settle();
    QWidget* lowerPanel = stack.panel(0);
    QWidget* upperPanel = stack.panel(1);
    EXPECT_FALSE(stack.lowerContent->isEnabled());

    // The lower panel is not active: Esc there does nothing.
    QTest::keyClick(lowerPanel, Qt::Key_Escape);
    EXPECT_EQ(stack.hosted.store().entries().size(), 2u);

    // Esc while the field composes goes to the input method.
    stack.field->setFocus();
    // Preedit text without a commit string leaves the field in the middle of a composition.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(stack.field, &composing);
    QTest::keyClick(stack.field, Qt::Key_Escape);
    EXPECT_EQ(stack.hosted.store().entries().size(), 2u);
    // An empty preedit with a commit string ends the composition, so the next Esc is no longer the
    // input method's.
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(stack.field, &committed);

    QTest::keyClick(stack.field, Qt::Key_Escape);
    HostedWindow::settle();
    ASSERT_EQ(stack.hosted.store().entries().size(), 1u);
    EXPECT_FALSE(stack.upper.get());
    EXPECT_TRUE(stack.lower.get());
    EXPECT_TRUE(stack.lowerContent->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), lowerPanel);
    (void)upperPanel;

    // Ctrl+W and the window manager's close ask the top overlay to go.
    QTest::keyClick(lowerPanel, Qt::Key_W, Qt::ControlModifier);
    // Checked without settling: the entry has to be gone by the time the key event returns.
    EXPECT_TRUE(stack.hosted.store().entries().empty());
    stack.upper.set(true);
    HostedWindow::settle();
    stack.panel(0)->close();
    EXPECT_TRUE(stack.hosted.store().entries().empty());
}

TEST(OverlayPanelTests, PanelsFollowTheMainWindowsMovesMinimisingAndClosing) {
    Stack stack;
    stack.lower.set(true);
    HostedWindow::settle();
    // Needs the settle above: the presenter bound to nested is created by the lower sheet's
    // builder.
    stack.nested.set(true);
    HostedWindow::settle();
    ASSERT_EQ(stack.hosted.store().entries().size(), 2u);
    QWidget* parentPanel = stack.panel(0);
    QWidget* childPanel = stack.panel(1);
    // The nested panel is a Qt child of the panel it was opened from, not of the main window.
    EXPECT_EQ(childPanel->parentWidget(), parentPanel);
    const QPoint parentAt = parentPanel->pos();
    const QPoint childAt = childPanel->pos();

    stack.hosted.window->move(stack.hosted.window->pos() + QPoint(30, 20));
    HostedWindow::settle();
    // Both panels shift by exactly the window's own delta, so their offsets to it and to each
    // other are kept.
    EXPECT_EQ(parentPanel->pos(), parentAt + QPoint(30, 20));
    EXPECT_EQ(childPanel->pos(), childAt + QPoint(30, 20));

    stack.hosted.window->showMinimized();
    HostedWindow::settle();
    EXPECT_FALSE(parentPanel->isVisible());
    EXPECT_FALSE(childPanel->isVisible());
    stack.hosted.window->showNormal();
    HostedWindow::settle();
    EXPECT_TRUE(parentPanel->isVisible());
    EXPECT_TRUE(childPanel->isVisible());
    // Restoring gives activation back to the top of the stack, not to the main window that was
    // restored.
    EXPECT_EQ(QApplication::activeWindow(), childPanel);

    stack.hosted.window->close();
    // No settle here either: closing the window empties the stack and writes both flags back
    // before close() returns.
    EXPECT_TRUE(stack.hosted.store().entries().empty());
    EXPECT_FALSE(stack.lower.get());
    EXPECT_FALSE(stack.nested.get());
}

TEST(OverlayPanelTests, APanelTakesTheHostsThemeAndAnAutoBackgroundIsTheWindowBackground) {
    for (const bool dark : {false, true}) {
        Stack stack;
        ThemeTokens theme = ThemeTokens::fallback();
        theme.background = "auto";
        // Copies the window's environment, changes only theme and dark, and installs it before the
        // sheet opens, so the panel has to pick both up from its host.
        KEnv env = KEnv::of(stack.hosted.window.get());
        env.theme = theme;
        env.dark = dark;
        KEnv::install(stack.hosted.window.get(), env);
        stack.lower.set(true);
        HostedWindow::settle();
        auto* root = stack.panel(0)->findChild<KPanelRoot*>();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(KEnv::of(root).dark, dark);
        const QImage image = testing::snapshot(*root);
        // Three rows above the bottom edge, in the middle, to read the panel's background.
        const QColor below = image.pixelColor(root->width() / 2, root->height() - 3);
        EXPECT_TRUE(near(below, systemColor(SystemColor::windowBackground, dark)));
    }
}

}  // namespace
}  // namespace kelvo

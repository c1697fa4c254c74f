/*
 * Moves the keyboard focus through a row of three controls and checks when the focus ring appears,
 * around which control and in what colour. FocusRow sets up an active window with the focus given
 * by the program, and its press method sends a key to whatever has the focus. The ring itself is
 * asked for through KFocusRing, which has one shown ring and one target at a time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Environment/KFocusRing.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::near;

// A themed window of three controls, shown and active.
struct FocusRow {
    // The accent is pure red so that the ring can be told from the controls in a screenshot.
    FocusRow() : root(testing::themedRoot(testing::themeWith(1, "#FF0000"))) {
        auto* layout = new QHBoxLayout(root.get());
        // The margins and spacing leave free space around the controls, where the ring can be
        // drawn.
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(20);
        // Adding a control to the layout makes it a child of the root, which then deletes it; the
        // members are plain pointers.
        for (QWidget* control : std::initializer_list<QWidget*>{first, field, toggle}) layout->addWidget(control);
        root->show();
        QApplication::setActiveWindow(root.get());
        // Without an active window QApplication::focusWidget() is null, and press would have no
        // receiver for its keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
        first->setFocus(Qt::OtherFocusReason);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // Lets the ring catch up with the new focus before a test looks at it.
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> root;
    KGhostButton* first = new KGhostButton(QStringLiteral("取消"));
    KLineEdit* field = new KLineEdit;
    KToggle* toggle = new KToggle(QStringLiteral("闰月"));
};

TEST(FocusRingTests, TabAndBacktabRingTheFocusedControlInTheAccent) {
    FocusRow row;
    EXPECT_EQ(KFocusRing::shownRing(), nullptr) << "a focus set by the program shows no ring";

    for (const auto& [key, expected] : std::vector<std::pair<Qt::Key, QWidget*>>{
             {Qt::Key_Tab, row.field}, {Qt::Key_Tab, row.toggle}, {Qt::Key_Backtab, row.field}}) {
        row.press(key);
        ASSERT_EQ(QApplication::focusWidget(), expected);
        QWidget* ring = KFocusRing::shownRing();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(KFocusRing::target(), expected);
        EXPECT_TRUE(ring->geometry().contains(expected->geometry())) << "the ring surrounds the control";
        // Together with the line above this makes the ring strictly larger than the control, not
        // merely equal to it.
        EXPECT_FALSE(expected->geometry().contains(ring->geometry()));
        const QImage shot = row.root->grab().toImage();
        const QPoint edge(expected->geometry().center().x(), ring->geometry().top() + 1);
        // Takes a pixel just inside the ring's top edge. The tolerance of 60 per channel, against
        // the usual 3, allows for a line blended with what is behind it.
        EXPECT_TRUE(near(shot.pixelColor(edge), QColor(0xFF, 0, 0), 60)) << "drawn in the theme's accent";
    }
}

TEST(FocusRingTests, AClickMovesTheFocusWithoutTheRing) {
    FocusRow row;
    // Shows the ring first, as its absence after the click would otherwise prove nothing.
    row.press(Qt::Key_Tab);
    ASSERT_NE(KFocusRing::shownRing(), nullptr);
    QTest::mouseClick(row.first, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), row.first);
    EXPECT_EQ(KFocusRing::shownRing(), nullptr);
}

}  // namespace
}  // namespace kelvo

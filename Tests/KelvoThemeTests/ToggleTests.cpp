/*
 * Drives a toggle through mouse clicks, direct setting and the accessibility interface, and checks
 * its state, knob and track colour. The toggle takes its theme and its reduced motion setting from
 * the root it is placed in, so each test builds that root first. Motion is reduced except where
 * the slide itself is tested, which lets the other tests read the result straight after a change.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

TEST(ToggleTests, ClicksOnTheLabelTheGapAndTheSwitchEachFlipIt) {
    const auto root = testing::themedRoot(ThemeTokens::fallback(), false, true);
    auto* toggle = new KToggle(QStringLiteral("开机启动"), root.get());
    toggle->resize(300, 30);
    const QPoint label(5, 15);
    const QPoint gap(200, 15);
    // Ten in from the trailing edge, where the switch sits; the gap before it belongs to neither
    // the text nor the switch.
    const QPoint track(300 - 10, 15);
    bool expected = false;
    // The label comes twice, so it is seen switching on from off at the start and off from on at
    // the end.
    for (const QPoint& where : {label, gap, track, label}) {
        QTest::mouseClick(toggle, Qt::LeftButton, {}, where);
        expected = !expected;
        EXPECT_EQ(toggle->isChecked(), expected) << where.x();
    }
}

TEST(ToggleTests, TheKnobSlidesOver160MillisecondsOrJumpsWithReduceMotion) {
    for (const bool reduceMotion : {true, false}) {
        const auto root = testing::themedRoot(ThemeTokens::fallback(), false, reduceMotion);
        auto* toggle = new KToggle(QStringLiteral("提醒"), root.get());
        toggle->resize(200, 30);
        root->show();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 15));
        // The state changes with the click and doesn't wait for the knob, in both modes.
        ASSERT_TRUE(toggle->isChecked());
        if (reduceMotion) {
            EXPECT_FALSE(toggle->isSliding());
            EXPECT_EQ(toggle->knobPosition(), 1);
        } else {
            EXPECT_TRUE(toggle->isSliding());
            EXPECT_LT(toggle->knobPosition(), 1);
            // The wait runs the event loop, which the slide needs in order to advance. Two seconds
            // is a ceiling, not the expected length.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !toggle->isSliding(); }, 2000));
            EXPECT_EQ(toggle->knobPosition(), 1);
        }
    }
}

TEST(ToggleTests, AssistiveTechnologyReadsACheckBoxWithItsStateAndLabel) {
    const auto root = testing::themedRoot(ThemeTokens::fallback(), false, true);
    auto* toggle = new KToggle(QStringLiteral("显示过去"), root.get());
    // Qt keeps the interface in its own cache and owns it, so it must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("显示过去"));
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);
    toggle->setChecked(true);
    // The state is asked for again through the same interface, which has to follow the widget and
    // not keep what it held when it was made.
    EXPECT_TRUE(accessible->state().checked);
    // The platform's toggle action flips it too.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->isChecked());
}

TEST(ToggleTests, TheTrackIsAccentWhenOnAndDividerWhenOff) {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.accent = "#FF0000";
    theme.divider = "#0000FF";
    const auto root = testing::themedRoot(theme, false, true);
    auto* toggle = new KToggle(QStringLiteral("提醒"), root.get());
    toggle->resize(200, 30);
    // Inside the track, clear of the knob at either end.
    const QPoint trackMiddle(200 - 19, 15 + 8);
    EXPECT_TRUE(testing::near(testing::snapshot(*toggle).pixelColor(trackMiddle), QColor(0, 0, 0xFF)));
    // With motion reduced there is no slide to wait for, so the next snapshot already has the
    // final colour.
    toggle->setChecked(true);
    EXPECT_TRUE(testing::near(testing::snapshot(*toggle).pixelColor(trackMiddle), QColor(0xFF, 0, 0)));
}

}  // namespace
}  // namespace kelvo

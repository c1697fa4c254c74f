/*
 * Checks the pill selector through what a user or a screen reader would meet: painted pixels,
 * accessible state and the selectionWritten signal. Each selector lives in a themed root that is
 * not shown and has no layout, so the tests that paint or click resize it to its size hint after
 * setting the options. Pills are then fetched by index and rendered or clicked one at a time.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::near;
using testing::over;

const std::vector<QString> units{QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月")};

// Pure blue and pure red are far apart, so a pixel near red can only be the card background that
// marks a selected pill.
ThemeTokens pillTheme() {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.backgroundSecondary = "#0000FF";
    theme.cardBackground = "#FF0000";
    return theme;
}

// A pixel of the pill's background, clear of its text.
QColor pillBackground(KPill& pill) { return testing::snapshot(pill).pixelColor(3, pill.height() / 2); }

TEST(PillSelectorTests, OnlyTheSelectedPillIsHighlightedAndMarkedSelected) {
    const auto root = testing::themedRoot(pillTheme());
    auto* selector = new KPillSelector(root.get());
    selector->setOptions(units);
    selector->setSelection(1);
    selector->resize(selector->sizeHint());
    for (int index = 0; index < 3; ++index) {
        KPill* pill = selector->pills()[static_cast<std::size_t>(index)];
        const bool selected = index == 1;
        // Comparing with selected checks both directions: pill 1 must be red, and pills 0 and 2
        // must not be.
        EXPECT_EQ(near(pillBackground(*pill), QColor(0xFF, 0, 0)), selected) << index;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pill);
        EXPECT_EQ(accessible->state().selected, selected) << index;
        EXPECT_EQ(accessible->text(QAccessible::Name), units[static_cast<std::size_t>(index)]);
    }

    // A selection that is not among the options highlights none.
    selector->setSelection(7);
    for (KPill* pill : selector->pills()) {
        EXPECT_FALSE(near(pillBackground(*pill), QColor(0xFF, 0, 0)));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(pill)->state().selected);
    }
}

TEST(PillSelectorTests, ClickingWritesTheOptionEvenWhenItIsAlreadySelected) {
    const auto root = testing::themedRoot(pillTheme());
    auto* selector = new KPillSelector(root.get());
    selector->setOptions(units);
    selector->setSelection(0);
    selector->resize(selector->sizeHint());
    QSignalSpy writes(selector, &KPillSelector::selectionWritten);
    KPill* first = selector->pills()[0];
    // Pill 0 is already selected, so this click changes nothing, yet it still has to be written.
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    KPill* third = selector->pills()[2];
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    ASSERT_EQ(writes.count(), 2);
    EXPECT_EQ(writes[0][0].toInt(), 0);
    EXPECT_EQ(writes[1][0].toInt(), 2);
}

TEST(PillSelectorTests, ASelectedDisabledPillKeepsTheCardBackgroundAt045AndIgnoresClicks) {
    const auto root = testing::themedRoot(pillTheme());
    auto* selector = new KPillSelector(root.get());
    int asked = 0;
    // Refuses only index 2, the one selected below, so that pill is selected and disabled at once.
    selector->setOptions(units, [&](int index) {
        ++asked;
        return index != 2;
    });
    selector->setSelection(2);
    selector->resize(selector->sizeHint());
    KPill* disabled = selector->pills()[2];
    EXPECT_FALSE(disabled->isEnabled());
    // Red at 0.45 over white keeps red at 255 and brings green and blue to 255 × 0.55, about 140.
    EXPECT_TRUE(near(pillBackground(*disabled), over(QColor(0xFF, 0, 0), 0.45, Qt::white)));

    QSignalSpy writes(selector, &KPillSelector::selectionWritten);
    QTest::mouseClick(disabled, Qt::LeftButton, {}, disabled->rect().center());
    EXPECT_EQ(writes.count(), 0);

    // Enabled at drawing time, refused at the click: the function is asked again.
    bool allow = true;
    // The function reads allow by reference, so its answer can change later without the selector
    // being told.
    selector->setOptions(units, [&](int) { return allow; });
    selector->resize(selector->sizeHint());
    // Set after the options were applied: the pills were enabled with the old answer, and only
    // asking again at the click can refuse it.
    allow = false;
    KPill* first = selector->pills()[0];
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_EQ(writes.count(), 0);
    // Counts calls of the first function only; the second one does not touch the counter.
    EXPECT_GT(asked, 0);
}

TEST(PillSelectorTests, TextFollowsTheFontScaleAndNoOptionsLeaveTheBareBackground) {
    const auto root = testing::themedRoot(testing::themeWith(1.2));
    auto* selector = new KPillSelector(root.get());
    // With no options set, the hint is the selector's own fixed 6 by 6 area.
    EXPECT_EQ(selector->sizeHint(), QSize(6, 6));
    selector->setOptions(units);
    // 14.4 is 12 times the font scale of 1.2; the tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(selector->pills()[0]->textStyle().pixelSize, 14.4, 1e-9);
    EXPECT_EQ(selector->pills()[0]->textStyle().weight, QFont::Medium);
}

}  // namespace
}  // namespace kelvo

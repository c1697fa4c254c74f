/*
 * Builds event cards for a fixed moment and checks their measures, icon, repetition tag, texts and
 * countdown, then clicks through one wrapped in a button. Events come from kitDay, which makes a
 * solar day without repetition, and the tests change just the fields that matter to a case. Cards
 * whose geometry is read are shown and given a size first; texts and glyphs are read without that.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::kitDay;
using testing::shanghaiDate;

// Countdowns are measured from this moment and not from the clock, so the expected day counts stay
// true on any date.
const Date now = shanghaiDate(2026, 3, 1, 10);

TEST(EventCardTests, RegularAndCompactMeasures) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    root->show();
    const struct {
        bool compact;
        int vertical;
        int horizontal;
        qreal tile;
        qreal name;
        int column;
    } cases[] = {{false, 14, 16, 42, 14, 120}, {true, 10, 12, 34, 13, 108}};
    for (const auto& [compact, vertical, horizontal, tile, name, column] : cases) {
        KEventCard card(kitDay("旅行", shanghaiDate(2026, 3, 24)), now, compact, root.get());
        card.show();
        // The width is set and the height is the card's own wish, which the last check of the loop
        // takes apart.
        card.resize(400, card.sizeHint().height());
        EXPECT_EQ(card.tile().size, tile);
        EXPECT_EQ(card.tileRect().left(), horizontal);
        EXPECT_NEAR(card.nameText()->style().pixelSize, name, 1e-9);
        EXPECT_EQ(card.badge()->width(), column);
        // The badge ends where the padding begins, at 400 - 16 = 384 for the regular card and 400
        // - 12 = 388 for the compact one. QRect::right() is one less than that edge.
        EXPECT_EQ(card.badge()->geometry().right() + 1, 400 - horizontal);
        // The tallest part decides the height, with the padding above and below.
        const int content = std::max({static_cast<int>(tile), card.badge()->height(),
                                      card.dateText()->geometry().bottom() + 1 - card.nameText()->y()});
        EXPECT_NEAR(card.height(), content + 2 * vertical, 1) << compact;
    }
}

TEST(EventCardTests, IconAndRepetitionTag) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    Event term = kitDay("清明", shanghaiDate(2026, 4, 5));
    // kitDay leaves the recurrence at none, so the yearly tags of this event and of the weekday
    // one come from their rules.
    term.setSolarTerm(SolarTerm::qingming);
    Event weekday = kitDay("母亲节", shanghaiDate(2026, 5, 10));
    weekday.setWeekdayRule(YearlyWeekdayRule{5, 2, 1});
    Event lunar = kitDay("春节", shanghaiDate(2026, 2, 17), DisplayStyle::text, Recurrence::lunarYearly);
    lunar.setCalendarKind(CalendarKind::lunar);
    lunar.setLunarMonth(1);
    lunar.setLunarDay(1);
    // Copied after the solar term is set, so the two events differ in the preset icon alone. The
    // preset replaces the glyph while the tag still names the solar term.
    Event presetTerm = term;
    presetTerm.setPresetIcon(EventIcon::flower);

    const struct {
        const char* what;
        Event event;
        QString tag;
        std::string glyph;
    } cases[] = {
        {"solar term", term, QStringLiteral("每年节气"), "term_qingming"},
        {"preset wins", presetTerm, QStringLiteral("每年节气"), "flower"},
        {"weekday rule", weekday, QStringLiteral("每年"), ""},
        {"lunar yearly", lunar, QStringLiteral("每年农历"), ""},
        {"weekly", kitDay("周会", shanghaiDate(2026, 3, 2), DisplayStyle::text, Recurrence::weekly),
         QStringLiteral("每周"), ""},
        {"none", kitDay("旅行", shanghaiDate(2026, 3, 24)), QString(), ""},
    };
    for (const auto& [what, event, tag, glyph] : cases) {
        KEventCard card(event, now, false, root.get());
        // The card is never shown in this test, so isVisible() would be false for any tag;
        // isVisibleTo asks whether it would appear along with the card.
        EXPECT_EQ(card.tagText()->isVisibleTo(&card), !tag.isEmpty()) << what;
        EXPECT_EQ(card.tagText()->text(), tag) << what;
        // An empty glyph in the table means that the icon is not checked for that case.
        if (!glyph.empty()) {
            EXPECT_EQ(card.tile().glyphID(), glyph) << what;
        }
    }
}

TEST(EventCardTests, SubtitleNameAndBadge) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    root->show();
    KEventCard dated(kitDay("旅行", shanghaiDate(2026, 3, 24)), now, false, root.get());
    EXPECT_EQ(dated.dateText()->text(), QStringLiteral("2026-03-24"));
    // From 1 to 24 March is 23 days; the hour of 10:00 in now does not take one away.
    EXPECT_EQ(dated.badge()->model().accessibilityLabel, QStringLiteral("还有 23 天"));

    // Seen from June 2100 the next 1 January falls in 2101, for which the card gives a sentence in
    // place of a date.
    KEventCard none(kitDay("元旦", shanghaiDate(2020, 1, 1), DisplayStyle::text, Recurrence::yearly),
                    shanghaiDate(2100, 6, 1), false, root.get());
    EXPECT_EQ(none.dateText()->text(), QStringLiteral("支持范围内无下一次"));

    KEventCard longName(kitDay("一个非常非常非常非常非常非常非常非常非常非常长的名字", shanghaiDate(2026, 3, 24)), now,
                        false, root.get());
    longName.show();
    // At a width of 360 the badge starts at 360 - 16 - 120 = 224, which leaves the name far less
    // room than it needs.
    longName.resize(360, longName.sizeHint().height());
    const FittedLine line = longName.nameText()->fitted();
    EXPECT_TRUE(line.truncated);
    EXPECT_TRUE(line.runs.back().text.endsWith(QChar(0x2026)));
    // The name is cut with an ellipsis and keeps its natural height; it neither wraps nor runs
    // into the gap before the badge.
    EXPECT_EQ(longName.nameText()->height(), longName.nameText()->sizeHint().height());
    EXPECT_LE(longName.nameText()->geometry().right(), longName.badge()->x() - KEventCard::minimumGap);
}

TEST(EventCardTests, AClickBetweenTextAndCountdownActivatesTheWrappingButton) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    auto* button = new KPlainButton(root.get());
    auto* card = new KEventCard(kitDay("旅行", shanghaiDate(2026, 3, 24)), now, false);
    button->setContent(card);
    button->resize(500, card->sizeHint().height());
    // Button and window get the same size, so positions inside the card can serve as window
    // positions for the clicks below.
    root->resize(500, button->height());
    root->show();
    // windowHandle() is null until the native window exists, so the window has to be up before a
    // click is sent through it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // Through the window, so the click is dispatched to whatever lies under the pointer.
    const QPoint gap(card->badge()->x() - 6, button->height() / 2);
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, gap);
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, card->badge()->geometry().center());
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, card->nameText()->geometry().center());
    // One click each for the gap, the badge and the name: had a child kept its click to itself,
    // the count would be lower.
    EXPECT_EQ(clicks.count(), 3);
}

}  // namespace
}  // namespace kelvo

/*
 * Drives TrashModel over an in-memory store and faked services, checking which rows it lists, in
 * what order, with what wording, and what restoring or emptying leaves behind. The store cases
 * follow one path: add rows to the fake store, call refresh(), act on the model, then settle()
 * before reading the new list. Writes reach the store at once, but the reread that follows waits
 * for a later turn of the event loop. Static helpers such as order() and rowIcon() are called
 * directly, without a store.
 */
#include <gtest/gtest.h>

#include "Kelvo/Views/Repair/RepairTexts.hpp"
#include "Kelvo/Views/Repair/TrashModel.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "TrashFixtures.hpp"

namespace kelvo {
namespace {

using testing::secondRow;
using testing::settle;
using testing::shanghaiDate;
using testing::trashedDay;
using testing::ViewsHarness;

// Reduces entries to their names, so that a failed list comparison prints readable text and rows
// sharing an id can still be told apart.
std::vector<std::string> names(const std::vector<TrashModel::Entry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry->name());
    return result;
}

// An entry without a store row. This is enough for order(), which ranks by what the event itself
// carries.
TrashModel::Entry entry(const Event& event) { return {nullptr, std::make_shared<const Event>(event)}; }

// The harness is declared before the model because the model is built from its store, router,
// clock and defaults. Members are destroyed in reverse, so the model goes first and its services
// outlive it.
struct TrashFixture {
    ViewsHarness harness;
    TrashModel model{harness.store, harness.router, harness.clock, harness.defaults};
};

// Dropping repeated days must come before sorting. For P at 10:00, Q at 11:00 and P′ at 12:00, P′
// shares P's id and is dropped, which leaves Q, P. Sorting first would put P′ on top and list it
// in place of P.
TEST(TrashModelTests, OneRowPerDayTheFirstFetchedThenNewestDeletionFirst) {
    const Event p = trashedDay("P", shanghaiDate(2026, 3, 5, 10));
    const Event q = trashedDay("Q", shanghaiDate(2026, 3, 5, 11));
    // Deleted last, but its day is already listed through P.
    const Event pAgain = secondRow(p, "P′", shanghaiDate(2026, 3, 5, 12));
    // A and B share one instant and C is a day later, so the cases built from them show whether
    // the sort is stable.
    const Event a = trashedDay("A", shanghaiDate(2026, 3, 1));
    const Event b = trashedDay("B", shanghaiDate(2026, 3, 1));
    const Event c = trashedDay("C", shanghaiDate(2026, 3, 2));
    // trashedDay() needs a deletion date, so it is cleared afterwards. The undated row is fetched
    // first in its case and must still end up last.
    Event undated = trashedDay("N", shanghaiDate(2026, 3, 1));
    undated.setDeletedAt(std::nullopt);

    struct Case {
        const char* name;
        std::vector<Event> fetched;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases{
        {"a later row of a listed day is dropped before sorting", {p, q, pAgain}, {"Q", "P"}},
        {"the same instant keeps the fetch order", {a, b, c}, {"C", "A", "B"}},
        {"the same instant keeps the fetch order, reversed", {b, a, c}, {"C", "B", "A"}},
        {"no deletion date counts as the distant past", {undated, a}, {"A", "N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TrashModel::Entry> rows;
        // Rows go in exactly in the order of the case, which stands for the store's fetch order.
        for (const Event& event : c.fetched) rows.push_back(entry(event));
        EXPECT_EQ(names(TrashModel::order(rows)), c.listed);
    }

    // Through the store: its fetch order, the first row of P listed, the day counted once.
    TrashFixture trash;
    trash.harness.store.add(p);
    trash.harness.store.add(q);
    trash.harness.store.add(pAgain);
    // refresh() reads at once: the list is checked right after it, with no settle() between.
    trash.model.refresh();
    EXPECT_EQ(names(trash.model.ordered()), (std::vector<std::string>{"Q", "P"}));
    // Three stored rows give a count of 2, because P and P′ are one day.
    EXPECT_TRUE(trash.model.emptyMessage().startsWith(
        QStringLiteral("将从列表和回收站移除 2 个日子。为处理离线冲突，修订和图片保留 30 天；")));
}

// Both cases share one deletion time, so the lines differ in the part about the next date. A
// target in 2101 has no next date and gets a sentence in its place.
TEST(TrashModelTests, TheInformationLineGivesTheNextDateAndTheDeletionTimeInTheApplicationZone) {
    struct Case {
        const char* name;
        Event day;
        QString line;
    };
    const Date deleted = shanghaiDate(2026, 3, 5, 10);
    const std::vector<Case> cases{
        {"a next date", trashedDay("春游", deleted, shanghaiDate(2026, 3, 20)),
         QStringLiteral("2026-03-20 · 删除于 2026年3月5日 10:00")},
        {"beyond the supported range", trashedDay("远方", deleted, shanghaiDate(2101, 6, 1)),
         QStringLiteral("支持范围内无下一次 · 删除于 2026年3月5日 10:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness's clock counts in UTC until it ticks; the line follows the zone setting.
        TrashFixture trash;
        // 10:00 in Shanghai is 02:00 in UTC, so a line formatted in the clock's initial zone would
        // show the wrong hour.
        trash.harness.store.add(c.day);
        trash.model.refresh();
        ASSERT_EQ(trash.model.ordered().size(), 1u);
        EXPECT_EQ(trash.model.infoLine(0), c.line);
    }

    const TimeZone shanghai = *TimeZone::named("Asia/Shanghai");
    const DateFormatStyle style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::shortened, "zh_CN",
                                DateEngine::gregorianCalendar(shanghai), shanghai);
    // The static overload takes the moment, zone and style from the caller. A day without a
    // deletion date gives the date alone, with no separator and no second part.
    EXPECT_EQ(TrashModel::infoLine(testing::day("没删", shanghaiDate(2026, 3, 20)), shanghaiDate(2026, 3, 5), shanghai,
                                   style),
              QStringLiteral("2026-03-20"));
}

// Two things can make the list stale: a write, which may change the rows, and a new moment, which
// may change their next dates. Each is announced once, on a later turn.
TEST(TrashModelTests, ANewMomentRelabelsAndAWriteRereadsWithOneAnnouncement) {
    TrashFixture trash;
    // The harness's time is 5 March 2026, 09:00, so a weekly day starting on the 6th comes next on
    // the 6th.
    Event weekly = testing::day("每周例会", shanghaiDate(2026, 3, 6), Recurrence::weekly);
    weekly.setDeletedAt(shanghaiDate(2026, 3, 5, 10));
    trash.harness.store.add(weekly);
    trash.model.refresh();
    int announcements = 0;
    // Connected after the first refresh(), so the count starts with the changes made below.
    QObject::connect(&trash.model, &TrashModel::changed, [&announcements] { ++announcements; });
    EXPECT_TRUE(trash.model.infoLine(0).startsWith(QStringLiteral("2026-03-06 · ")));

    // The two new deletions fall an hour after and an hour before the weekly day's, which moves it
    // from index 0 to index 1.
    trash.harness.store.add(trashedDay("又一个", shanghaiDate(2026, 3, 5, 11)));
    trash.harness.store.add(trashedDay("再一个", shanghaiDate(2026, 3, 5, 9)));
    // Adding to the fake store notifies nobody, so the clock has to be told that the data changed.
    // One call covers both new rows.
    trash.harness.clock.dataChanged();
    EXPECT_EQ(trash.model.ordered().size(), 1u) << "the list stays as announced until the next turn";
    settle();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(names(trash.model.ordered()), (std::vector<std::string>{"又一个", "每周例会", "再一个"}));

    // A week on, the weekly day comes next on the 13th.
    trash.harness.clock.advance(shanghaiDate(2026, 3, 10, 9), trash.harness.clock.timeZone(), true);
    settle();
    EXPECT_EQ(announcements, 2);
    // The date counts on from the 6th in steps of seven days: on the 10th the 6th is past, and 6 +
    // 7 gives the 13th.
    EXPECT_TRUE(trash.model.infoLine(1).startsWith(QStringLiteral("2026-03-13 · ")));
}

// An empty result is meaningful: it leaves the choice of icon to the tile.
TEST(TrashModelTests, TheRowIconIsThePresetElseTheSolarTermsElseTheTilesOwnChoice) {
    struct Case {
        const char* name;
        std::optional<EventIcon> preset;
        std::optional<SolarTerm> term;
        std::optional<EventIcon> icon;
    };
    const std::vector<Case> cases{
        {"a preset icon", EventIcon::birthday, std::nullopt, EventIcon::birthday},
        {"a solar term without preset", std::nullopt, SolarTerm::qingming, EventIcon::termQingming},
        {"a solar term with a preset", EventIcon::flower, SolarTerm::dongzhi, EventIcon::flower},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name mentions a solar term in each case, including the one that expects no icon, so
        // the icon must come from the term field and not from the text.
        Event event = testing::day("清明踏青", shanghaiDate(2026, 4, 5), Recurrence::yearly);
        if (c.term) event.setSolarTerm(c.term);
        event.setPresetIcon(c.preset);
        EXPECT_EQ(TrashModel::rowIcon(event), c.icon);
    }
    EXPECT_EQ(TrashModel::restoreLabel(testing::day("春节", shanghaiDate(2026, 2, 17))), QStringLiteral("恢复春节"));
}

// The number in the confirmation is the number of distinct days, so two rows with one id count as
// 1.
TEST(TrashModelTests, TheConfirmationCountsListedDays) {
    struct Case {
        const char* name;
        int rows;
        bool sharedID;
        int counted;
    };
    const std::vector<Case> cases{{"one day", 1, false, 1}, {"two days", 2, false, 2}, {"one day in two rows", 2, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrashFixture trash;
        const Event first = trashedDay("甲", shanghaiDate(2026, 3, 1));
        trash.harness.store.add(first);
        if (c.rows == 2) {
            trash.harness.store.add(c.sharedID ? secondRow(first, "甲′", shanghaiDate(2026, 3, 2))
                                               : trashedDay("乙", shanghaiDate(2026, 3, 2)));
        }
        trash.model.refresh();
        EXPECT_EQ(trash.model.emptyMessage(), RepairTexts::emptyTrashMessage(c.counted));
        // The literal prefix is checked as well, since comparing with RepairTexts alone would pass
        // if both sides used the same wrong wording.
        EXPECT_TRUE(trash.model.emptyMessage().startsWith(QStringLiteral("将从列表和回收站移除 ") +
                                                          QString::number(c.counted) + QStringLiteral(" 个日子。")));
    }
}

// The signal handler writes into the store's own log, so a single list shows the order of the two
// events: "closed", then "empty".
TEST(TrashModelTests, EmptyingClosesTheConfirmationBeforeThePurge) {
    TrashFixture trash;
    trash.harness.store.add(trashedDay("甲", shanghaiDate(2026, 3, 1)));
    trash.harness.store.add(trashedDay("乙", shanghaiDate(2026, 3, 2)));
    trash.model.refresh();
    EXPECT_TRUE(trash.model.hasTrashedRows());
    // Set before the handler is connected, so the opening leaves no "opened" entry in the log.
    trash.model.setConfirmingEmpty(true);
    QObject::connect(&trash.model, &TrashModel::confirmingEmptyChanged, [&trash] {
        trash.harness.store.writes.push_back(trash.model.confirmingEmpty() ? "opened" : "closed");
    });

    trash.model.emptyTrash();
    // Checked before settle(): both the closing and the purge happen inside emptyTrash().
    EXPECT_EQ(trash.harness.store.writes, (std::vector<std::string>{"closed", "empty"}));
    settle();
    EXPECT_TRUE(trash.model.ordered().empty());
    EXPECT_FALSE(trash.model.hasTrashedRows());
    EXPECT_EQ(trash.harness.router.error(), std::nullopt);
}

// Restoring must neither give the pin back to a day that once had it nor take it from the day that
// has it now.
TEST(TrashModelTests, RestoringNeverTouchesThePin) {
    for (const bool otherPinned : {false, true}) {
        SCOPED_TRACE(otherPinned ? "another day pinned" : "nothing pinned");
        TrashFixture trash;
        // The day was pinned before it went to the trash; the pin has moved on or gone since.
        const Event formerlyPinned = trashedDay("纪念日", shanghaiDate(2026, 3, 1));
        trash.harness.store.add(formerlyPinned);
        const std::optional<UUID> pinned = otherPinned ? std::optional<UUID>(UUID::random()) : std::nullopt;
        // Assigned directly instead of through set(), so no pin signal is sent during the setup.
        trash.harness.pins.pinned = pinned;
        trash.model.refresh();

        trash.model.restore(formerlyPinned.id());
        settle();
        EXPECT_EQ(trash.harness.store.writes, (std::vector<std::string>{"restore 纪念日"}));
        EXPECT_EQ(trash.harness.pins.pinned, pinned);
        EXPECT_TRUE(trash.model.ordered().empty());
        EXPECT_FALSE(trash.model.hasTrashedRows());
    }
}

// The store throws its refusal before it changes or records anything. The model must pass that
// sentence to the router unchanged and keep its list.
TEST(TrashModelTests, RefusalsReachTheRouterAndChangeNothing) {
    enum class Action { restore, empty };
    struct Case {
        const char* name;
        Action action;
    };
    const std::string refusal = "账户正在核对，暂不能修改日子。";
    for (const Case& c : {Case{"restore", Action::restore}, Case{"empty", Action::empty}}) {
        SCOPED_TRACE(c.name);
        TrashFixture trash;
        const Event kept = trashedDay("甲", shanghaiDate(2026, 3, 1));
        trash.harness.store.add(kept);
        // Both refusals are set in both cases; the action decides which one is met.
        trash.harness.store.restoreRefusal = refusal;
        trash.harness.store.emptyRefusal = refusal;
        trash.model.refresh();
        trash.model.setConfirmingEmpty(true);

        if (c.action == Action::restore) {
            trash.model.restore(kept.id());
        } else {
            trash.model.emptyTrash();
            EXPECT_FALSE(trash.model.confirmingEmpty()) << "the confirmation is closed all the same";
        }
        settle();
        EXPECT_EQ(trash.harness.router.error(), QString::fromStdString(refusal));
        EXPECT_TRUE(trash.harness.store.writes.empty());
        EXPECT_EQ(names(trash.model.ordered()), (std::vector<std::string>{"甲"}));
    }
}

// One id may have an active row and a trashed row at the same time. Emptying must then keep the
// trashed row too.
TEST(TrashModelTests, ADayRestoredThroughOneOfItsTwoRowsSurvivesEmptying) {
    TrashFixture trash;
    const Event p = trashedDay("P", shanghaiDate(2026, 3, 5, 10));
    trash.harness.store.add(p);
    trash.harness.store.add(secondRow(p, "P′", shanghaiDate(2026, 3, 5, 12)));
    trash.harness.store.add(trashedDay("Q", shanghaiDate(2026, 3, 5, 11)));
    trash.model.refresh();

    // The listed row is restored; the day stays listed through its other row.
    trash.model.restore(p.id());
    settle();
    EXPECT_EQ(trash.harness.store.writes, (std::vector<std::string>{"restore P"}));
    // With P active again, P′ is the first trashed row of its day. Its 12:00 deletion puts it
    // ahead of Q at 11:00, whereas P at 10:00 stood behind.
    EXPECT_EQ(names(trash.model.ordered()), (std::vector<std::string>{"P′", "Q"}));
    EXPECT_TRUE(testing::isActive(trash.harness.store, p.id()));

    trash.model.setConfirmingEmpty(true);
    trash.model.emptyTrash();
    settle();
    EXPECT_TRUE(testing::isActive(trash.harness.store, p.id()));
    // Q has no active row and is deleted. P′ remains because its id also belongs to the restored
    // P.
    EXPECT_EQ(names(trash.model.ordered()), (std::vector<std::string>{"P′"}));
    EXPECT_EQ(trash.harness.router.error(), std::nullopt);
}

}  // namespace
}  // namespace kelvo

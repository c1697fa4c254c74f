/*
 * Checks how a page of the list is put together from a snapshot of the days, a tab, a search text
 * and the counts of groups to repair. The Page helper builds the snapshot, sorted by nearest day
 * at a fixed moment, and passes it to the model, which returns plain data: title, rows, hero,
 * count, banners or an empty state. The tests go through the tabs, the search, the two empty
 * states, the pinned day and the banners in turn.
 */
#include <gtest/gtest.h>

#include "Kelvo/Views/List/ListPageModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::shanghaiDate;

const TimeZone& shanghai() {
    // The zone is looked up once, on the first call, and shared afterwards, so the returned
    // reference stays valid to the end of the program.
    static const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    return zone;
}

const Date now = shanghaiDate(2026, 3, 5, 9);

EventReference reference(Event event) { return std::make_shared<const Event>(std::move(event)); }

std::vector<std::string> names(const std::vector<EventReference>& days) {
    std::vector<std::string> result;
    for (const EventReference& entry : days) result.push_back(entry->name());
    return result;
}

// The snapshot is built from the days and the pin, and members are set up in the order they are
// declared, so it must stay the last of the three.
struct Page {
    std::vector<EventReference> days;
    std::optional<UUID> pinned;
    EventListSnapshot snapshot;

    explicit Page(std::vector<EventReference> list, std::optional<UUID> pin = std::nullopt)
        : days(std::move(list)), pinned(pin), snapshot(days, SortMode::daysAsc, now, shanghai(), pinned) {}

    ListPage make(const QString& filter, const QString& search, int conflicts = 0, int duplicates = 0) const {
        // The model gets a pointer to this object's snapshot, so the page has to be alive during
        // the call.
        return ListPageModel::make({.snapshot = &snapshot,
                                    .hasEvents = !days.empty(),
                                    .filter = filter,
                                    .search = search,
                                    .conflictGroups = conflicts,
                                    .duplicateGroups = duplicates,
                                    .now = now,
                                    .timeZone = shanghai()});
    }
};

TEST(ListPageModelTests, TheTabsSplitTheDaysByTheirCountdownAndTitleThePage) {
    // The fixed moment is 5 March at nine, so A falls on today and still counts as upcoming, while
    // C, three days back, is past. D lies beyond the range of supported dates; it stays in the
    // upcoming tab, after the others.
    const Page page({reference(day("A", shanghaiDate(2026, 3, 5))), reference(day("B", shanghaiDate(2026, 3, 10))),
                     reference(day("C", shanghaiDate(2026, 3, 2))), reference(day("D", shanghaiDate(2101, 6, 1)))});
    const ListPage upcoming = page.make(QStringLiteral("upcoming"), QString());
    EXPECT_EQ(upcoming.title, QStringLiteral("值得期待的日子"));
    EXPECT_EQ(upcoming.dateText, QStringLiteral("3月5日星期四"));
    EXPECT_EQ(upcoming.content, ListPage::Content::rows);
    EXPECT_EQ(names(upcoming.rows), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(upcoming.count, 3);

    const ListPage past = page.make(QStringLiteral("past"), QString());
    EXPECT_TRUE(past.past);
    EXPECT_EQ(past.title, QStringLiteral("留下来的纪念"));
    EXPECT_EQ(names(past.rows), (std::vector<std::string>{"C"}));
    // Any tab but "past" is the upcoming one.
    EXPECT_EQ(names(page.make(QStringLiteral("whatever"), QString()).rows), names(upcoming.rows));
}

TEST(ListPageModelTests, SearchFindsNameOrNoteRegardlessOfCaseButUntrimmed) {
    const Page page({reference(day("Team Party", shanghaiDate(2026, 3, 10), Recurrence::none, "带护照")),
                     reference(day("妈妈生日", shanghaiDate(2026, 4, 1)))});
    // The three searches reach the same day in different ways: by name in another case, by its
    // note, and by part of the name with a space inside.
    for (const char* search : {"PARTY", "护照", "team p"}) {
        SCOPED_TRACE(search);
        EXPECT_EQ(names(page.make(QStringLiteral("upcoming"), QString::fromUtf8(search)).rows),
                  std::vector<std::string>{"Team Party"});
    }
    // The space at the end is kept as part of the search. Since the name ends with "Party",
    // nothing follows to match it.
    const ListPage missed = page.make(QStringLiteral("upcoming"), QStringLiteral("party "));
    EXPECT_EQ(missed.content, ListPage::Content::noResults);
    EXPECT_EQ(missed.noResultsSymbol, "magnifyingglass");
    EXPECT_EQ(missed.noResultsText, QStringLiteral("没有找到这个日子"));
    EXPECT_EQ(missed.count, 0);
}

TEST(ListPageModelTests, EmptyAndNoResultsStatesFollowTheDaysTabAndSearch) {
    // Without any days there is no snapshot to pass, so the model must settle on the empty state
    // before it looks at the snapshot or the search.
    const ListPage none = ListPageModel::make({.snapshot = nullptr,
                                               .hasEvents = false,
                                               .filter = QStringLiteral("upcoming"),
                                               .search = QStringLiteral("x"),
                                               .conflictGroups = 0,
                                               .duplicateGroups = 0,
                                               .now = now,
                                               .timeZone = shanghai()});
    EXPECT_EQ(none.content, ListPage::Content::empty) << "no days at all is the invitation, even while searching";
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(QString::fromUtf8(ListPageModel::emptyTitle), QStringLiteral("记下一个值得期待的日子"));
    EXPECT_EQ(QString::fromUtf8(ListPageModel::emptyMessage), QStringLiteral("一次旅行、一个生日，或属于你的纪念。"));

    struct Case {
        const char* label;
        std::vector<EventReference> days;
        QString filter;
        QString search;
        std::string symbol;
        QString text;
    };
    // With no search text, the leaf and a text for the tab are shown. Two spaces already count as
    // a search, so the third case gets the search message even though its tab would be empty
    // without it.
    const std::vector<Case> cases{
        {"nothing past yet", {reference(day("B", shanghaiDate(2026, 3, 10)))}, "past", "", "leaf", "还没有过去的日子"},
        {"nothing upcoming", {reference(day("C", shanghaiDate(2026, 3, 2)))}, "upcoming", "", "leaf", "这里暂时没有将至的日子"},
        {"spaces are a search", {reference(day("B", shanghaiDate(2026, 3, 10)))}, "past", "  ", "magnifyingglass",
         "没有找到这个日子"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The temporary Page is gone after this statement; the result checked below has to stand
        // on its own.
        const ListPage page = Page(c.days).make(c.filter, c.search);
        EXPECT_EQ(page.content, ListPage::Content::noResults);
        EXPECT_EQ(page.noResultsSymbol, c.symbol);
        EXPECT_EQ(page.noResultsText, c.text);
    }
}

TEST(ListPageModelTests, ThePinnedDayAmongTheMatchesIsTheHeroAndNotARow) {
    const EventReference pinned = reference(day("生日 P", shanghaiDate(2026, 3, 20)));
    const Page page({reference(day("生日 A", shanghaiDate(2026, 3, 6))), pinned,
                     reference(day("生日 B", shanghaiDate(2026, 3, 8))), reference(day("旅行", shanghaiDate(2026, 3, 9)))},
                    pinned->id());
    // The pinned day passes the search and becomes the hero. The count takes it in, so 3 is the
    // hero plus the two rows, while the trip is filtered out.
    const ListPage matches = page.make(QStringLiteral("upcoming"), QStringLiteral("生日"));
    ASSERT_NE(matches.hero, nullptr);
    EXPECT_EQ(matches.hero->id(), pinned->id());
    EXPECT_EQ(names(matches.rows), (std::vector<std::string>{"生日 A", "生日 B"}));
    EXPECT_EQ(matches.count, 3);

    // The pin does not get a day past the search: when it fails to match, the page has no hero and
    // shows plain rows.
    const ListPage filteredOut = page.make(QStringLiteral("upcoming"), QStringLiteral("旅行"));
    EXPECT_EQ(filteredOut.hero, nullptr);
    EXPECT_EQ(names(filteredOut.rows), std::vector<std::string>{"旅行"});
}

TEST(ListPageModelTests, TheHeroLineGivesTheNextDateOrItsAbsenceThenTheRepetition) {
    // The week starts from Monday 2 March, so on Thursday the 5th the next date is Monday the 9th,
    // not the stored one.
    const Event weekly = day("周会", shanghaiDate(2026, 3, 2), Recurrence::weekly);
    EXPECT_EQ(ListPageModel::heroDateLine(weekly, now, shanghai()), QStringLiteral("2026-03-09 · 每周"));
    const Event beyond = day("远方", shanghaiDate(2101, 6, 1));
    // Just the opening is compared, up to the dot that parts the missing date from the repetition.
    EXPECT_TRUE(ListPageModel::heroDateLine(beyond, now, shanghai()).startsWith(QStringLiteral("支持范围内无下一次 · ")));
}

TEST(ListPageModelTests, RepairBannersCountTheGroups) {
    const Page page({reference(day("A", shanghaiDate(2026, 3, 5)))});
    const ListPage both = page.make(QStringLiteral("upcoming"), QString(), 2, 1);
    EXPECT_EQ(both.conflictBanner, QStringLiteral("2 个日子在其他设备上有不同版本，需要你来选择"));
    EXPECT_EQ(both.duplicateBanner, QStringLiteral("发现 1 对疑似重复的日子"));
    // Both counts default to 0 here, and a count of 0 must give no banner at all rather than one
    // that speaks of zero days.
    const ListPage none = page.make(QStringLiteral("upcoming"), QString());
    EXPECT_EQ(none.conflictBanner, std::nullopt);
    EXPECT_EQ(none.duplicateBanner, std::nullopt);
}

}  // namespace
}  // namespace kelvo

/*
 * Drives FestivalLibraryModel through its sections, search and add action, at first on the
 * harness's fake store and later on a real store owner. Section and search choose the rows, and
 * the tests then address rows by their position in that filtered list. An add reaches the store at
 * once, while added marks and term dates are read again on a later event-loop turn, hence the
 * calls to settle. The last test compares FestivalAddedIndex with FestivalImporter::matches over
 * random events, since both must give the same answer on what is already added.
 */
#include <gtest/gtest.h>

#include <random>

#include "FestivalFixtures.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/Festivals/FestivalAddedIndex.hpp"
#include "Kelvo/Views/Festivals/FestivalImporter.hpp"
#include "Kelvo/Views/Festivals/FestivalLibraryModel.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "StoreOwnerInFolder.hpp"

namespace kelvo {
namespace {

using testing::festivals::festival;
using testing::settle;
using testing::festivals::shanghai;
using testing::festivals::utcDate;

// The harness at 2026-01-01T00:00Z with the clock in Shanghai.
struct Library : testing::ViewsHarness {
    explicit Library(std::vector<Festival> rows = testing::festivals::shippedFestivals()) : ViewsHarness(utcDate(2026, 1, 1)) {
        // The moment equals the one given to the harness; what changes is the zone. It is set
        // before the model is built, so the first rows are already dated in Shanghai.
        clock.advance(utcDate(2026, 1, 1), shanghai(), true);
        model = std::make_unique<FestivalLibraryModel>(services, query, std::move(rows));
    }

    std::vector<QString> names() const {
        std::vector<QString> shown;
        for (std::size_t index = 0; index < model->rows().size(); ++index) shown.push_back(model->name(index));
        return shown;
    }
    // Gathers a header from the rows that have one and skips the rest, so the result also shows
    // the order of the seasons and any header given twice.
    std::vector<QString> headers() const {
        std::vector<QString> shown;
        for (std::size_t index = 0; index < model->rows().size(); ++index) {
            if (const auto header = model->seasonHeader(index)) shown.push_back(*header);
        }
        return shown;
    }
    // The result counts within the rows now shown, so it goes stale once the section or the search
    // changes.
    std::optional<std::size_t> position(const QString& name) const {
        for (std::size_t index = 0; index < model->rows().size(); ++index) {
            if (model->name(index) == name) return index;
        }
        return std::nullopt;
    }

    // Declared before the model so that it is built first and destroyed last; the model is given
    // this query.
    EventQuery query{store, clock};
    std::unique_ptr<FestivalLibraryModel> model;
};

TEST(FestivalLibraryModelTests, TheTermsSectionFiltersByNameAndSeason) {
    Library library;
    library.model->setSection(FestivalSection::terms);
    struct Case {
        const char* search;
        int count;
        std::vector<QString> headers;
        // Left empty where the names are not compared, as in the cases that list all 24 terms.
        std::vector<QString> names;
    };
    // A term is found by its own name or by its season. Searching 秋 finds 立秋 and 秋分 by name and
    // the other four through 秋季, six in all, while 季 occurs in each season's name and so keeps all
    // 24. The trailing space after 冬至 is part of the search and leaves nothing.
    const std::vector<Case> cases = {
        {"", 24, {"春季", "夏季", "秋季", "冬季"}, {}},
        {"分", 2, {"春季", "秋季"}, {"春分", "秋分"}},
        {"秋", 6, {"秋季"}, {"立秋", "处暑", "白露", "秋分", "寒露", "霜降"}},
        {"季", 24, {"春季", "夏季", "秋季", "冬季"}, {}},
        {"冬至 ", 0, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.search);
        library.model->setSearch(QString::fromUtf8(test.search));
        EXPECT_EQ(library.model->count(), test.count);
        EXPECT_EQ(library.model->countText(), QString::number(test.count) + QStringLiteral(" 个"));
        EXPECT_EQ(library.headers(), test.headers);
        if (!test.names.empty()) {
            EXPECT_EQ(library.names(), test.names);
        }
        EXPECT_EQ(library.model->showsNoMatch(), test.count == 0);
        for (std::size_t index = 0; index < library.model->rows().size(); ++index) {
            // Dividers stand between rows, so the last row has none.
            EXPECT_EQ(library.model->dividerAfter(index), index + 1 < library.model->rows().size());
        }
    }
    // The order is that of the seasons and not of the coming dates: on 1 January 2026 the next 大寒
    // is later that month, ahead of 立春 on 4 February, yet it stays last.
    library.model->setSearch({});
    EXPECT_EQ(library.names().front(), QStringLiteral("立春"));
    EXPECT_EQ(library.names().back(), QStringLiteral("大寒"));
    EXPECT_EQ(library.model->placeholder(), QStringLiteral("搜索节气或季节"));
    EXPECT_EQ(library.model->footer(), QStringLiteral("节气每年动态计算，支持 1900–2100 年。"));
    EXPECT_EQ(library.model->subtitle(), QStringLiteral("随四季流转，每年按实际节气日期更新。"));
    EXPECT_EQ(library.model->detail(0), QStringLiteral("下一次 · 2026年2月4日"));
    EXPECT_TRUE(library.model->isEnabled(0));
}

// Term dates follow the clock, one turn after it moves; past the supported years a term cannot be added.
TEST(FestivalLibraryModelTests, TermRowsDateFromTheClockAndStopAtTheSupportedYears) {
    Library library;
    library.model->setSection(FestivalSection::terms);
    ASSERT_EQ(library.model->name(0), QStringLiteral("立春"));
    // On 1 March 2100 this year's 立春 has passed and the next belongs to 2101, outside the
    // supported years, whereas 冬至 comes in December 2100. The rows thus run out one at a time and
    // not together.
    library.clock.advance(utcDate(2100, 3, 1), shanghai(), true);
    EXPECT_EQ(library.model->detail(0), QStringLiteral("下一次 · 2026年2月4日")) << "read again on the next turn";
    settle();
    EXPECT_EQ(library.model->detail(0), QStringLiteral("超出支持年份"));
    EXPECT_FALSE(library.model->isEnabled(0));
    const auto lastWinter = library.position(QStringLiteral("冬至"));
    ASSERT_TRUE(lastWinter);
    EXPECT_TRUE(library.model->isEnabled(*lastWinter)) << "冬至 2100 is still ahead";

    // The row is disabled, but the model is called directly here, so add has to cope with a term
    // that has no date by itself.
    library.model->add(0);
    EXPECT_TRUE(library.store.writes.empty());
    EXPECT_EQ(library.model->error(), std::nullopt) << "nothing to date, nothing said";
}

TEST(FestivalLibraryModelTests, FestivalSectionsSearchNamesCaselessAndAsTyped) {
    // The first three rows name no section and are placed by their calendar kind, the weekday rule
    // with the solar ones even though its month and day are 0. The last two name one. The row that
    // claims the terms section must not turn up there, as that section lists solar terms and no
    // festival rows.
    const std::vector<Festival> rows = {
        festival("Halloween", "solar", 10, 31),
        festival("中秋节", "lunar", 8, 15),
        festival("母亲节", "solar", 0, 0, YearlyWeekdayRule{5, 2, 1}),
        festival("世界地球日", "solar", 4, 22, std::nullopt, FestivalSection::commemoration),
        festival("混入的节气", "solar", 3, 20, std::nullopt, FestivalSection::terms),
    };
    Library library(rows);
    struct Case {
        FestivalSection section;
        const char* search;
        std::vector<QString> names;
    };
    // HALLO finds Halloween because case is ignored, but the space after 中秋 is kept and spoils the
    // match. 公历 stands in the detail line of Halloween and still finds nothing, since festivals
    // are searched by name alone.
    const std::vector<Case> cases = {
        {FestivalSection::lunar, "", {"中秋节"}},
        {FestivalSection::lunar, "中秋", {"中秋节"}},
        {FestivalSection::lunar, "中秋 ", {}},
        {FestivalSection::solar, "", {"Halloween", "母亲节"}},
        {FestivalSection::solar, "HALLO", {"Halloween"}},
        {FestivalSection::solar, "公历", {}},
        {FestivalSection::commemoration, "", {"世界地球日"}},
        {FestivalSection::terms, "混入", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.section.rawValue()) + " " + test.search);
        // The section goes first because changing it clears the search; in the other order the
        // text would be lost.
        library.model->setSection(test.section);
        library.model->setSearch(QString::fromUtf8(test.search));
        EXPECT_EQ(library.names(), test.names);
        EXPECT_EQ(library.model->count(), static_cast<int>(test.names.size()));
    }
    library.model->setSection(FestivalSection::solar);
    EXPECT_EQ(library.model->detail(0), QStringLiteral("公历 10 月 31 日"));
    EXPECT_EQ(library.model->placeholder(), QStringLiteral("搜索日子"));
    EXPECT_EQ(library.model->footer(), QStringLiteral("日子用于纪念与提醒，不代表法定放假安排。"));
    EXPECT_EQ(library.model->seasonHeader(0), std::nullopt);
}

TEST(FestivalLibraryModelTests, ChangingTheSectionClearsTheSearch) {
    Library library;
    library.model->setSection(FestivalSection::terms);
    library.model->setSearch(QStringLiteral("分"));
    library.model->setSection(FestivalSection::terms);
    EXPECT_EQ(library.model->search(), QStringLiteral("分")) << "the pill already chosen changes nothing";
    library.model->setSection(FestivalSection::lunar);
    EXPECT_EQ(library.model->search(), QString());
    EXPECT_EQ(library.model->placeholder(), QStringLiteral("搜索日子"));
    EXPECT_EQ(library.model->subtitle(), QStringLiteral("把传统与记忆，留在每一年的日历里。"));
    library.model->setSection(FestivalSection::terms);
    // The full list with its four headers shows that the old search for 分 does not come back with
    // the section it was typed in.
    EXPECT_EQ(library.model->count(), 24);
    EXPECT_EQ(library.headers().size(), 4u);
}

TEST(FestivalLibraryModelTests, AnEmptyLibraryKeepsTheTerms) {
    // The empty list is passed outright, as the default argument would load the shipped rows. The
    // terms do not come from that list and remain.
    Library library(std::vector<Festival>{});
    EXPECT_EQ(library.model->count(), 0);
    EXPECT_TRUE(library.model->showsNoMatch());
    library.model->setSection(FestivalSection::terms);
    EXPECT_EQ(library.model->count(), 24);
}

TEST(FestivalLibraryModelTests, AddingStoresTheDayAndMarksItsRowOnALaterTurn) {
    Library library;
    const auto row = library.position(QStringLiteral("中秋节"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(library.model->isAdded(*row));
    EXPECT_EQ(library.model->actionLabel(*row), QStringLiteral("添加中秋节"));

    // The write is visible as soon as add returns, but the row's mark and label change after the
    // turn that settle lets pass.
    library.model->add(*row);
    EXPECT_EQ(library.store.writes, std::vector<std::string>{"insert 中秋节"});
    EXPECT_FALSE(library.model->isAdded(*row)) << "read again on the next turn";
    settle();
    EXPECT_TRUE(library.model->isAdded(*row));
    EXPECT_EQ(library.model->actionLabel(*row), QStringLiteral("已添加中秋节"));
    EXPECT_EQ(library.model->error(), std::nullopt);

    // Trashed elsewhere: addable again.
    const auto stored = library.store.mainContext().fetch(EventEntity::all());
    ASSERT_EQ(stored.size(), 1u);
    // The model takes no part in this change, so the cleared mark proves that it follows the store
    // and not a memory of its own adds.
    library.store.trash(stored.front(), library.store.mainContext());
    settle();
    EXPECT_FALSE(library.model->isAdded(*row));
}

TEST(FestivalLibraryModelTests, ARefusedAddKeepsNothingAndSaysWhy) {
    const std::string readOnly = "账号状态已变化，当前副本已保护为只读。请完全退出后重新打开Kelvo。";
    struct Case {
        const char* label;
        std::function<void(Library&)> arrange;
        QString message;
    };
    // The second case sets both obstacles at once: the message that comes back is the store's,
    // behind its own prefix, which fixes the order of the two checks. The other cases pass on the
    // refusal's words unaltered.
    const std::vector<Case> cases = {
        {"read-only copy", [&](Library& l) { l.guard.refusal = readOnly; }, QString::fromStdString(readOnly)},
        {"fallback store, before the guard",
         [&](Library& l) {
             l.store.error = "无法打开数据库。";
             l.guard.refusal = readOnly;
         },
         QStringLiteral("数据库尚未恢复：无法打开数据库。")},
        {"the store refuses", [](Library& l) { l.store.insertRefusal = "磁盘已满"; }, QStringLiteral("磁盘已满")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        Library library;
        // The obstacle is set up after the model was built, so the model must ask at the moment of
        // adding and not remember an earlier answer.
        test.arrange(library);
        int dataChanges = 0;
        QObject::connect(&library.clock, &AppClock::dataDidChange, [&] { ++dataChanges; });
        library.model->setSection(FestivalSection::terms);
        // The first term has a valid date at this moment, so the arranged obstacle is the sole
        // reason for nothing being stored.
        library.model->add(0);
        EXPECT_EQ(library.model->error(), test.message);
        EXPECT_TRUE(library.store.writes.empty());
        EXPECT_EQ(library.store.mainContext().fetchCount(EventEntity::all()), 0);
        EXPECT_EQ(dataChanges, 0);
        library.model->clearError();
        EXPECT_EQ(library.model->error(), std::nullopt);
        // Marks are read again on a later turn, so the check waits for one; before it, a wrong
        // mark would not yet have shown.
        settle();
        EXPECT_FALSE(library.model->isAdded(0));
    }
}

// The model on a real store owner, wired as the application wires it.
struct LibraryOnStore : Library, testing::StoreOwnerInFolder {
    // The Library base has by now built a model on the fake store; the body replaces it with one
    // on the live store, once the members declared below exist.
    LibraryOnStore() : StoreOwnerInFolder(defaults, [] {}) {
        // Passes the store owner's change notice on to the clock, whose signal is counted on the
        // next line.
        shell.onDataChanged = [this] { clock.dataChanged(); };
        QObject::connect(&clock, &AppClock::dataDidChange, [this] { ++dataChanges; });
        model = std::make_unique<FestivalLibraryModel>(liveServices, liveQuery, testing::festivals::shippedFestivals());
    }
    // The model observes the store, which goes first.
    ~LibraryOnStore() { model.reset(); }

    // This must stay ahead of the two members after it, because both are built from it.
    LiveViewStore liveStore{controller};
    ViewServices liveServices = servicesOn(liveStore, pins);
    EventQuery liveQuery{liveStore, clock};
    int dataChanges = 0;
};

TEST(FestivalLibraryModelTests, OnTheStoreOwnerAnAddRecordsARevisionOrRollsBack) {
    LibraryOnStore library;
    const auto row = library.position(QStringLiteral("中秋节"));
    ASSERT_TRUE(row);
    library.model->add(*row);
    const auto stored = library.context().fetch(EventEntity::all());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(library.context().fetchCount(EventRevisionEntity::withEventID(stored.front()->get(EventEntity::id))), 1);
    // Nothing is left pending, so add has saved by the time it returns, and the revision counted
    // above belongs to the event just stored.
    EXPECT_FALSE(library.context().hasChanges());
    EXPECT_EQ(library.dataChanges, 1);
    settle();
    EXPECT_TRUE(library.model->isAdded(*row));

    // Makes the following saves fail. The new event must then leave the context again: the count
    // stays at the one stored before, no change is pending that a later save could write, and the
    // clock sends no second notice.
    library.context().setSaveHook([](const SaveChanges&, SqliteConnection&) { throw std::runtime_error("磁盘已满"); });
    library.model->add(*library.position(QStringLiteral("春节")));
    EXPECT_EQ(library.model->error(), QStringLiteral("磁盘已满"));
    EXPECT_EQ(library.context().fetchCount(EventEntity::all()), 1);
    EXPECT_FALSE(library.context().hasChanges());
    EXPECT_EQ(library.dataChanges, 1);
}

// Random kept days of every kind, some on the shipped rows' own rules.
std::vector<EventReference> randomDays(const std::vector<Festival>& rows, std::size_t count, unsigned seed) {
    // The seed is given by the caller, so the days come out the same on each run of a build and a
    // failure can be repeated.
    std::mt19937 random(seed);
    // Yields 0 up to below - 1; below must be positive, since it is the divisor.
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const std::vector<std::string> zones = {"Asia/Shanghai", "UTC", "America/New_York", "Pacific/Kiritimati", ""};
    std::vector<EventReference> days;
    for (std::size_t made = 0; made < count; ++made) {
        // Days stop at 28 so that the date exists in any month; the years run from 2020 to 2029.
        Event kept = testing::day("d", utcDate(2020 + pick(10), 1 + pick(12), 1 + pick(28), pick(24)));
        // About one day in three starts as a real import. The later steps may still change it,
        // which gives near misses as well as exact matches.
        if (pick(3) == 0) {
            const Festival& row = rows[static_cast<std::size_t>(pick(static_cast<int>(rows.size())))];
            if (auto built = FestivalImporter::event(row, utcDate(2026, 1, 1), shanghai())) kept = *built;
        }
        // Half of the draws leave the recurrence as it is, so imported rules survive often enough
        // to be met.
        switch (pick(8)) {
        case 0: kept.setRecurrence(Recurrence::yearly); break;
        case 1: kept.setRecurrence(Recurrence::lunarYearly); break;
        // The ordinal runs from -1 to 5 and so includes 0, for which the importer builds no event.
        case 2: kept.setWeekdayRule(YearlyWeekdayRule{1 + pick(12), pick(7) - 1, 1 + pick(7)}); break;
        case 3: kept.setSolarTerm(SolarTerm(static_cast<SolarTerm::Case>(pick(24)))); break;
        default: break;
        }
        // Only the kind changes here and the recurrence stays, which yields mixtures such as a
        // lunar day with a solar rule that no import would produce.
        if (pick(4) == 0) kept.setCalendarKind(pick(2) ? CalendarKind::lunar : CalendarKind::solar);
        if (pick(4) == 0) {
            // About one month in five is left out, so lunar days with a day but no month occur
            // too.
            kept.setLunarMonth(pick(5) ? std::optional<std::int64_t>(1 + pick(12)) : std::nullopt);
            kept.setLunarDay(1 + pick(30));
            kept.setIsLeapMonth(pick(2) == 0);
        }
        if (pick(10) == 0) kept.setDeletedAt(utcDate(2025, 1, 1));
        const std::string& zone = zones[static_cast<std::size_t>(pick(static_cast<int>(zones.size())))];
        // An empty zone name becomes an event with no zone of its own.
        kept.setDateTimeZoneID(zone.empty() ? std::nullopt : std::optional<std::string>(zone));
        days.push_back(std::make_shared<const Event>(std::move(kept)));
    }
    return days;
}

TEST(FestivalLibraryModelTests, TheIndexAnswersAsMatchingDoesForEveryPair) {
    const auto rows = testing::festivals::shippedFestivals();
    ASSERT_FALSE(rows.empty());
    const auto days = randomDays(rows, 2000, 60);
    for (const TimeZone& zone : {shanghai(), *TimeZone::named("America/New_York")}) {
        for (const auto& kept : days) {
            SCOPED_TRACE(zone.identifier() + " " + kept->recurrenceRaw());
            // An index over a single day makes a disagreement point at one event and one row.
            const FestivalAddedIndex one({kept}, zone);
            for (const Festival& row : rows) {
                ASSERT_EQ(one.holds(row), FestivalImporter::matches(*kept, row, zone)) << row.name;
            }
            for (const SolarTerm term : SolarTerm::seasonalOrder()) {
                // The expected answer is written out here, as matches takes a festival row and not
                // a term.
                ASSERT_EQ(one.holds(term), !kept->isDeleted() && kept->solarTerm() == term);
            }
        }
        // The same days in one index must answer as if each were asked in turn, which shows
        // entries that hide or invent one another when kept together.
        const FestivalAddedIndex all(days, zone);
        for (const Festival& row : rows) {
            const bool any = std::any_of(days.begin(), days.end(),
                                         [&](const EventReference& kept) { return FestivalImporter::matches(*kept, row, zone); });
            EXPECT_EQ(all.holds(row), any) << row.name;
        }
    }
}

}  // namespace
}  // namespace kelvo

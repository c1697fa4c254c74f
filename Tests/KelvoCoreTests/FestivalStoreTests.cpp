/*
 * Exercises the festival library from JSON text to dates. Small literal rows go through
 * FestivalStore::decode to pin how a row picks its section, label and icon, and how one bad row or
 * an unreadable file leaves an empty library. The shipped festivals.json is then loaded and held
 * to stricter rules than the decoder applies. Its lunar and weekday rows are finally resolved for
 * the years 1901 to 2100, since a row that decodes well can still name a day some years lack.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Editing/FestivalStore.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Support/Unicode.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TemporaryFolder.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

// Built from the source directory given at compile time, so the tests find the file whatever
// folder they are run from.
const std::filesystem::path shippedLibrary = std::filesystem::path(KELVO_SOURCE_DIR) / "Resources" / "festivals.json";

using testing::TemporaryFolder;

// Decodes one row by wrapping it in an array, the form decode takes. A rejected row gives an empty
// vector, on which front() would be undefined, so it throws instead and the test fails with the
// row's text.
Festival festival(std::string_view rowJson) {
    const std::vector<Festival> rows = FestivalStore::decode("[" + std::string(rowJson) + "]");
    if (rows.size() != 1) throw std::runtime_error("row did not decode: " + std::string(rowJson));
    return rows.front();
}

TEST(FestivalStoreTests, ARowWithoutOptionalKeysDerivesItsSectionFromTheCalendarKind) {
    const Festival lunar =
        festival(R"({"id":"mid-autumn","name":"中秋节","calendarKind":"lunar","month":8,"day":15,"emoji":"🥮"})");
    EXPECT_EQ(lunar.id, "mid-autumn");
    EXPECT_EQ(lunar.name, "中秋节");
    EXPECT_EQ(lunar.month, 8);
    EXPECT_EQ(lunar.day, 15);
    EXPECT_EQ(lunar.emoji, "🥮");
    EXPECT_EQ(lunar.note, std::nullopt);
    EXPECT_EQ(lunar.weekdayRule, std::nullopt);
    EXPECT_EQ(lunar.section, std::nullopt);
    EXPECT_TRUE(lunar.isLunar());
    EXPECT_EQ(lunar.librarySection(), FestivalSection::lunar);
    EXPECT_EQ(lunar.ruleLabel(), "农历 八月十五");

    // Month and day stay the same in each case, so a changed section or label can come only from
    // the calendar kind. Unknown and empty kinds still decode and are treated as solar.
    const struct {
        std::string_view calendarKind;
        FestivalSection section;
        std::string_view ruleLabel;
    } cases[] = {
        {"lunar", FestivalSection::lunar, "农历 十月初一"},
        {"solar", FestivalSection::solar, "公历 10 月 1 日"},
        {"gregorian", FestivalSection::solar, "公历 10 月 1 日"},
        {"", FestivalSection::solar, "公历 10 月 1 日"},
        // Only the exact text means lunar.
        {"Lunar", FestivalSection::solar, "公历 10 月 1 日"},
        {"LUNAR", FestivalSection::solar, "公历 10 月 1 日"},
    };
    for (const auto& [calendarKind, section, ruleLabel] : cases) {
        const Festival row = festival(R"({"id":"a","name":"b","calendarKind":")" + std::string(calendarKind) +
                                      R"(","month":10,"day":1,"emoji":"🎉"})");
        EXPECT_EQ(row.isLunar(), calendarKind == "lunar") << calendarKind;
        EXPECT_EQ(row.librarySection(), section) << calendarKind;
        EXPECT_EQ(row.ruleLabel(), ruleLabel) << calendarKind;
    }
}

// The stated section moves the row in the library but leaves its label alone: the first row is
// listed under terms yet still reads as a Gregorian date.
TEST(FestivalStoreTests, AStatedSectionWinsOverTheCalendarKind) {
    const Festival row = festival(
        R"({"id":"q","name":"清明","calendarKind":"solar","month":4,"day":4,"emoji":"🌿","section":"terms"})");
    EXPECT_EQ(row.section, FestivalSection::terms);
    EXPECT_EQ(row.librarySection(), FestivalSection::terms);
    EXPECT_EQ(row.ruleLabel(), "公历 4 月 4 日");
    const Festival lunarCommemoration = festival(
        R"({"id":"z","name":"中元","calendarKind":"lunar","month":7,"day":15,"emoji":"🪷","section":"commemoration"})");
    EXPECT_EQ(lunarCommemoration.librarySection(), FestivalSection::commemoration);
}

TEST(FestivalStoreTests, RuleLabelsNameUnknownLunarMonthsAndDaysAndPreferTheWeekdayRule) {
    // Out-of-range lunar numbers get a placeholder name, while solar ones are printed as they are.
    // The huge pair guards against narrowing: cut to 32 bits, 4294967297 and -4294967295 both
    // become 1 and would read 正月初一. In the last two rows the weekday rule replaces the calendar
    // kind and supplies its own month, so the label says 11 although the row's month is 1. Weekday
    // 1 is Sunday and 5 is Thursday.
    const struct {
        std::string_view row;
        std::string_view label;
    } cases[] = {
        {R"("calendarKind":"lunar","month":12,"day":30)", "农历 腊月三十"},
        {R"("calendarKind":"lunar","month":1,"day":1)", "农历 正月初一"},
        {R"("calendarKind":"lunar","month":13,"day":1)", "农历 未知月初一"},
        {R"("calendarKind":"lunar","month":0,"day":31)", "农历 未知月未知日"},
        {R"("calendarKind":"lunar","month":4294967297,"day":-4294967295)", "农历 未知月未知日"},
        {R"("calendarKind":"solar","month":13,"day":40)", "公历 13 月 40 日"},
        {R"("calendarKind":"lunar","month":5,"day":1,"weekdayRule":{"month":5,"ordinal":2,"weekday":1})",
         "每年 5 月第二个星期日"},
        {R"("calendarKind":"solar","month":1,"day":1,"weekdayRule":{"month":11,"ordinal":4,"weekday":5})",
         "每年 11 月第四个星期四"},
    };
    for (const auto& [fields, label] : cases) {
        const Festival row = festival(R"({"id":"a","name":"b","emoji":"🎉",)" + std::string(fields) + "}");
        EXPECT_EQ(row.ruleLabel(), label) << fields;
    }
}

// A telling name gives the moon, and a neutral name such as 散步 falls back on the calendar kind.
// The emoji is set to contradict the result each time, so an icon taken from it would fail. The
// last row also shows that "Lunar" gets no lunar fallback.
TEST(FestivalStoreTests, TheIconFollowsTheNameAndCalendarKindNotTheEmoji) {
    EXPECT_EQ(festival(R"({"id":"a","name":"中秋节","calendarKind":"lunar","month":8,"day":15,"emoji":"🎄"})").icon(),
              EventIcon::moon);
    EXPECT_EQ(festival(R"({"id":"a","name":"散步","calendarKind":"lunar","month":8,"day":15,"emoji":"🎄"})").icon(),
              EventIcon::moon);
    EXPECT_EQ(festival(R"({"id":"a","name":"散步","calendarKind":"Lunar","month":8,"day":15,"emoji":"🌙"})").icon(),
              EventIcon::calendar);
}

TEST(FestivalStoreTests, AnyBadRowEmptiesTheWholeLibrary) {
    const std::string good = R"({"id":"a","name":"元旦","calendarKind":"solar","month":1,"day":1,"emoji":"🎉"})";
    // Each row breaks one thing: an unknown section, a missing or null required key, a wrong type,
    // a fractional day, an incomplete or textual weekday rule, or an element that is no object. A
    // wrong optional value is as fatal as a wrong required one.
    const std::string_view badRows[] = {
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1,"emoji":"🎉","section":"festivals"})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1,"emoji":"🎉","section":"Lunar"})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1})",
        R"({"id":"b","name":null,"calendarKind":"solar","month":1,"day":1,"emoji":"🎉"})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":"1","day":1,"emoji":"🎉"})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1.5,"emoji":"🎉"})",
        R"({"id":7,"name":"x","calendarKind":"solar","month":1,"day":1,"emoji":"🎉"})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1,"emoji":"🎉","note":3})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1,"emoji":"🎉","weekdayRule":{"month":5,"weekday":1}})",
        R"({"id":"b","name":"x","calendarKind":"solar","month":1,"day":1,"emoji":"🎉","weekdayRule":"yearlyWeekday:5:2:1"})",
        R"("元旦")",
        R"(null)",
    };
    // The good row must decode alone first, or the empty results below would say nothing about the
    // bad rows.
    ASSERT_EQ(FestivalStore::decode("[" + good + "]").size(), 1u);
    for (const std::string_view bad : badRows) {
        EXPECT_TRUE(FestivalStore::decode("[" + good + "," + std::string(bad) + "]").empty()) << bad;
    }
}

// The ids and dates both run backwards, so sorting by either would swap the rows. Null is accepted
// here because these keys are optional; a null name empties the library.
TEST(FestivalStoreTests, KeepsFileOrderIgnoresUnknownKeysAndReadsNullOptionalsAsAbsent) {
    const std::vector<Festival> rows = FestivalStore::decode(R"([
        {"id":"z","name":"最后","calendarKind":"solar","month":12,"day":31,"emoji":"🔚","colour":"red"},
        {"id":"a","name":"最先","calendarKind":"solar","month":1,"day":1,"emoji":"🔜","note":null,"section":null,
         "weekdayRule":null}
    ])");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "z");
    EXPECT_EQ(rows[1].id, "a");
    EXPECT_EQ(rows[1].note, std::nullopt);
    EXPECT_EQ(rows[1].section, std::nullopt);
    EXPECT_EQ(rows[1].weekdayRule, std::nullopt);
}

// An absent optional must leave its key out, not write null, since the result is compared with a
// document that has no such key. Reading the result back must also give an equal row.
TEST(FestivalStoreTests, EncodingWritesTheOptionalKeysOnlyWhenPresent) {
    Festival row{"fathers-day", "父亲节", "solar", 6, 15, "👔", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(row.toJson(), json::parse(R"({"id":"fathers-day","name":"父亲节","calendarKind":"solar","month":6,
                                            "day":15,"emoji":"👔"})"));
    EXPECT_EQ(Festival::fromJson(row.toJson()), row);

    row.note = "记得给爸爸打个电话。";
    // In order month, ordinal and weekday: the third Sunday of June.
    row.weekdayRule = YearlyWeekdayRule{6, 3, 1};
    row.section = FestivalSection::commemoration;
    EXPECT_EQ(row.toJson(), json::parse(R"({"id":"fathers-day","name":"父亲节","calendarKind":"solar","month":6,
        "day":15,"emoji":"👔","note":"记得给爸爸打个电话。","weekdayRule":{"month":6,"ordinal":3,"weekday":1},
        "section":"commemoration"})"));
    EXPECT_EQ(Festival::fromJson(row.toJson()), row);
}

TEST(FestivalStoreTests, SectionsKeepTheirOrderTitlesAndExactRawValues) {
    const auto sections = FestivalSection::allCases();
    // Stops here on a different count, because the loop below uses the same index for both lists
    // and would run past the expected ones.
    ASSERT_EQ(sections.size(), 4u);
    const struct {
        std::string_view id;
        std::string_view title;
        std::string_view subtitle;
    } expected[] = {
        {"lunar", "传统节日", "把传统与记忆，留在每一年的日历里。"},
        {"solar", "公历节日", "记录一年中值得留意的日子。"},
        {"commemoration", "纪念日", "铭记、致敬，也关心身边的世界。"},
        {"terms", "二十四节气", "随四季流转，每年按实际节气日期更新。"},
    };
    for (std::size_t index = 0; index < sections.size(); ++index) {
        EXPECT_EQ(sections[index].id(), expected[index].id);
        EXPECT_EQ(sections[index].title(), expected[index].title);
        EXPECT_EQ(sections[index].subtitle(), expected[index].subtitle);
        EXPECT_EQ(FestivalSection::fromRawValue(expected[index].id), sections[index]);
    }
    // Raw values are matched exactly, with no case folding and no trimming.
    EXPECT_EQ(FestivalSection::fromRawValue("Terms"), std::nullopt);
    EXPECT_EQ(FestivalSection::fromRawValue(" terms"), std::nullopt);
}

TEST(FestivalStoreTests, AFileThatCannotBeReadOrDecodedGivesTheEmptyLibrary) {
    const TemporaryFolder folder;
    const std::string row = R"({"id":"a","name":"元旦","calendarKind":"solar","month":1,"day":1,"emoji":"🎉"})";
    // The same row loads from a proper file, so the failures below come from the file and not from
    // the row.
    EXPECT_EQ(FestivalStore::load(folder.write("one.json", "[" + row + "]")).size(), 1u);

    EXPECT_TRUE(FestivalStore::load(folder.write("empty-array.json", "[]")).empty());
    EXPECT_TRUE(FestivalStore::load(folder.path() / "missing.json").empty());
    EXPECT_TRUE(FestivalStore::load(folder.write("not-json.json", "festivals")).empty());
    EXPECT_TRUE(FestivalStore::load(folder.write("empty.json", "")).empty());
    // The top level has to be an array; an object holding a good one is refused.
    EXPECT_TRUE(FestivalStore::load(folder.write("object.json", "{\"festivals\":[" + row + "]}")).empty());
    // C3 opens a two-byte UTF-8 sequence, but 28 is an ordinary "(" and cannot complete it.
    EXPECT_TRUE(FestivalStore::load(folder.write("bad-utf8.json", "[\"\xC3\x28\"]")).empty());
    EXPECT_TRUE(FestivalStore::load(folder.path()).empty());  // a folder, not a file

    // Valid JSON, but larger than any library: not read at all.
    std::string padded = "[" + row + "]";
    // Trailing spaces are legal JSON whitespace, so the text still means one good row and the size
    // is the sole reason to refuse it.
    padded.resize(FestivalStore::maximumFileSize + 1, ' ');
    EXPECT_TRUE(FestivalStore::load(folder.write("huge.json", padded)).empty());
    // Cuts off one space to land exactly on the limit, which is still accepted.
    padded.resize(FestivalStore::maximumFileSize);
    EXPECT_EQ(FestivalStore::load(folder.write("just-fits.json", padded)).size(), 1u);
}

// The library the application ships.

TEST(FestivalStoreTests, TheShippedLibraryLoadsWithUniqueIdsAndWellFormedRows) {
    const std::vector<Festival> rows = FestivalStore::load(shippedLibrary);
    // A failed load gives an empty vector, which would pass the loop below without checking a
    // thing. The minimum catches that as well as a library that has lost rows.
    ASSERT_GE(rows.size(), 40u);
    std::set<std::string> ids;
    for (const Festival& row : rows) {
        SCOPED_TRACE(row.id);
        // insert reports false when the id is already in the set.
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id";
        EXPECT_FALSE(row.id.empty());
        // Ids keep to lowercase ASCII letters, digits and hyphens.
        EXPECT_EQ(row.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos);
        EXPECT_FALSE(row.name.empty());
        EXPECT_EQ(unicode::trimming(row.name, unicode::WhitespaceSet::whitespacesAndNewlines), row.name);
        EXPECT_EQ(unicode::characterCount(row.emoji), 1u) << row.emoji;
        if (row.note) {
            EXPECT_FALSE(row.note->empty());
            EXPECT_LE(unicode::characterCount(*row.note), 60u);
        }
        // Stricter than decoding, which takes any text here and would quietly treat a misspelt
        // "lunar" as solar.
        EXPECT_TRUE(row.calendarKind == "lunar" || row.calendarKind == "solar") << row.calendarKind;
        // 未知 is what the label shows for a lunar month or day without a name.
        EXPECT_EQ(row.ruleLabel().find("未知"), std::string::npos) << row.ruleLabel();
        EXPECT_NE(row.librarySection(), FestivalSection::terms);  // the terms come from the 24 solar terms
        if (row.weekdayRule) {
            EXPECT_FALSE(row.isLunar());
            EXPECT_TRUE(row.weekdayRule->isValid());
            // The label takes its month from the rule, so the row's own month must not disagree
            // with it.
            EXPECT_EQ(row.weekdayRule->month, row.month);
        } else if (row.isLunar()) {
            EXPECT_TRUE(row.month >= 1 && row.month <= 12);
            EXPECT_TRUE(row.day >= 1 && row.day <= 30);
        } else {
            // A day every year has (no 29 February).
            constexpr int commonYearDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            // Asserted, not just expected, because the month indexes the array on the next line.
            ASSERT_TRUE(row.month >= 1 && row.month <= 12);
            EXPECT_TRUE(row.day >= 1 && row.day <= commonYearDays[row.month - 1]);
        }
    }
    for (const FestivalSection section : {FestivalSection::lunar, FestivalSection::solar,
                                          FestivalSection::commemoration}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const Festival& row) { return row.librarySection() == section; }))
            << section.rawValue();
    }
}

// A lunar row becomes a lunar-yearly day, which falls on the last day of a month shorter than its
// day: 除夕 (the 30th of the twelfth month) is the 29th in years whose twelfth month is short.
TEST(FestivalStoreTests, EveryShippedLunarRowFallsOnADayInEveryLunarYearOfTheTable) {
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    const std::vector<Festival> rows = FestivalStore::load(shippedLibrary);
    int shortYearsOfChuxi = 0;
    // Takes each lunar year by the solar year it is numbered after, then places all lunar rows in
    // it and converts the dates back.
    for (int solarYear = 1901; solarYear <= 2100; ++solarYear) {
        const std::optional<LunarComponents> year = DateEngine::lunarYear(solarYear, shanghai);
        ASSERT_TRUE(year.has_value()) << solarYear;
        for (const Festival& row : rows) {
            // Rows with a weekday rule take their date from that rule, which has its own test
            // below.
            if (!row.isLunar() || row.weekdayRule) continue;
            const auto date = DateEngine::gregorianDateClamped(year->year, year->era, static_cast<int>(row.month),
                                                               static_cast<int>(row.day), false, shanghai);
            ASSERT_TRUE(date.has_value()) << row.id << " in the lunar year of " << solarYear;
            // The way back shows where the date really landed. Clamping may shorten the day, but
            // it must not slip into the next month or into a leap month of the same number.
            const LunarComponents found = DateEngine::lunarComponents(*date, shanghai);
            EXPECT_EQ(found.month, row.month) << row.id << " in " << solarYear;
            EXPECT_FALSE(found.isLeapMonth) << row.id << " in " << solarYear;
            // Only chuxi may land on a day other than its own, and only on the 29th. Another row
            // set to day 30 would fail in the first year whose month has 29 days.
            if (row.id == "chuxi" && found.day == 29) ++shortYearsOfChuxi;
            else EXPECT_EQ(found.day, row.day) << row.id << " in " << solarYear;
        }
    }
    // At least one short twelfth month must have come up, or the clamping was never exercised.
    EXPECT_GT(shortYearsOfChuxi, 0);
}

// A rule asking for a fifth weekday would fail here, because a month has one only in some years. A
// first to fourth always exists: the fourth falls on day 28 at the latest.
TEST(FestivalStoreTests, EveryShippedWeekdayRuleFallsOnADayInEveryYear) {
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    for (const Festival& row : FestivalStore::load(shippedLibrary)) {
        if (!row.weekdayRule) continue;
        for (int year = 1901; year <= 2100; ++year) {
            const auto date = row.weekdayRule->date(year, shanghai);
            ASSERT_TRUE(date.has_value()) << row.id << " in " << year;
            // The date must also lie in the range that events may use.
            EXPECT_TRUE(EventDateRange::contains(*date, shanghai));
        }
    }
}

}  // namespace
}  // namespace kelvo

/*
 * Checks the raw month table and the form HKOLunarCalendar builds from it. The flat array is
 * regrouped into rows, which are compared with known months, counted by year and searched for
 * misplaced leap months. The built months are then tested for length and for keys that lead back
 * to their own index. A wrong row would shift lunar dates, so the totals are fixed exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "KelvoCore/Dates/HKOLunarCalendar.hpp"
#include "KelvoCore/Dates/HKOLunarData.hpp"

namespace kelvo {
namespace {

// The first day is written as the decimal digits of year, month and day, so 19010219 is 19
// February 1901. A negative month is a leap month: -10 is the leap tenth.
struct Row {
    int firstDay;
    int year;
    int month;
    bool operator==(const Row&) const = default;
};

// Three numbers in a row make one month. The bound i + 2 keeps the last read inside the array.
std::vector<Row> rows() {
    std::vector<Row> result;
    for (size_t i = 0; i + 2 < HKOLunarData::months.size(); i += 3) {
        result.push_back({HKOLunarData::months[i], HKOLunarData::months[i + 1], HKOLunarData::months[i + 2]});
    }
    return result;
}

// Gives the table's size when the row is absent, which callers compare against.
size_t positionOf(const std::vector<Row>& table, Row row) {
    return static_cast<size_t>(std::find(table.begin(), table.end(), row) - table.begin());
}

TEST(HKOLunarDataTests, SpansTheEleventhMonthOf1900ToTheLastMonthOf2100) {
    const std::vector<Row> table = rows();
    // Two months of 1900, 127 years of 12 and 73 years of 13 make 2 + 1524 + 949 = 2475.
    ASSERT_EQ(table.size(), 2475u);
    EXPECT_EQ(table[0], (Row{19001222, 1900, 11}));
    EXPECT_EQ(table[1], (Row{19010120, 1900, 12}));
    EXPECT_EQ(table[2], (Row{19010219, 1901, 1}));
    EXPECT_EQ(table.back(), (Row{21001231, 2100, 12}));
    // Conversion starts on 1 January 1901, after the first row begins. That row is still needed,
    // because the day falls inside its month.
    EXPECT_EQ(HKOLunarCalendar::firstDay, -25202);
    EXPECT_EQ(HKOLunarCalendar::lastDay, 47846);
}

TEST(HKOLunarDataTests, HoldsTheObservatorysRows) {
    const std::vector<Row> table = rows();
    // Requires the rows to stand next to each other in this order, not merely to exist.
    const auto expectSequence = [&](std::vector<Row> sequence) {
        const size_t at = positionOf(table, sequence[0]);
        // A missing first row puts the position at the table's end, so this also fails before the
        // loop can read past it.
        ASSERT_LT(at + sequence.size(), table.size() + 1) << sequence[0].firstDay;
        for (size_t i = 0; i < sequence.size(); ++i) EXPECT_EQ(table[at + i], sequence[i]) << sequence[0].firstDay;
    };
    expectSequence({{19841024, 1984, 10}, {19841123, 1984, -10}, {19841222, 1984, 11}});
    expectSequence({{20331222, 2033, -11}, {20340120, 2033, 12}});
    for (Row row : {Row{20230322, 2023, -2}, Row{20990322, 2099, -2}, Row{19141117, 1914, 10}, Row{19160203, 1916, 1},
                    Row{19170323, 1917, -2}, Row{19870726, 1987, -6}, Row{20270206, 2027, 1},
                    Row{20570928, 2057, 9}, Row{20970807, 2097, 7}}) {
        EXPECT_LT(positionOf(table, row), table.size()) << row.firstDay;
    }
    // 2099's leap second month is the last leap month.
    const auto lastLeap = std::find_if(table.rbegin(), table.rend(), [](const Row& row) { return row.month < 0; });
    EXPECT_EQ(*lastLeap, (Row{20990322, 2099, -2}));
}

TEST(HKOLunarDataTests, EveryYearHasTwelveMonthsInOrderAndAtMostOneLeapMonth) {
    std::map<int, std::vector<int>> monthsByYear;
    for (const Row& row : rows()) monthsByYear[row.year].push_back(row.month);
    EXPECT_EQ(monthsByYear[1900], (std::vector<int>{11, 12}));
    int twelve = 0;
    int thirteen = 0;
    std::map<int, int> leapMonths;
    for (int year = 1901; year <= 2100; ++year) {
        // A year without rows yields an empty list here, which then fails the comparison with the
        // twelve months.
        const std::vector<int>& months = monthsByYear[year];
        std::vector<int> ordinary;
        for (size_t i = 0; i < months.size(); ++i) {
            if (months[i] > 0) {
                ordinary.push_back(months[i]);
            } else {
                // A leap month cannot open a year, and the next line reads the entry before it.
                ASSERT_GT(i, 0u) << year;
                EXPECT_EQ(-months[i], months[i - 1]) << year;  // the leap month follows its namesake
                ++leapMonths[months[i]];
            }
        }
        EXPECT_EQ(ordinary, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << year;
        if (months.size() == 12) ++twelve;
        if (months.size() == 13) ++thirteen;
    }
    // 127 and 73 add up to the 200 years, so no year has any other length.
    EXPECT_EQ(twelve, 127);
    EXPECT_EQ(thirteen, 73);
    EXPECT_EQ(monthsByYear.size(), 201u);
    // The counts sum to 73, one leap month for each long year.
    EXPECT_EQ(leapMonths, (std::map<int, int>{{-2, 8}, {-3, 8}, {-4, 14}, {-5, 14}, {-6, 12}, {-7, 8}, {-8, 6},
                                              {-9, 1}, {-10, 1}, {-11, 1}}));
}

TEST(HKOLunarDataTests, MonthsLast29Or30DaysAndHaveDistinctKeys) {
    const std::vector<HKOLunarCalendar::Month>& months = HKOLunarCalendar::months();
    ASSERT_EQ(months.size(), 2475u);
    // A length is the distance to the next start, so the final month has none to check.
    for (size_t i = 1; i < months.size(); ++i) {
        const int length = months[i].start - months[i - 1].start;
        EXPECT_TRUE(length == 29 || length == 30) << months[i - 1].solarYear << "/" << months[i - 1].number;
    }
    // Two months with the same key would share an entry and make the map smaller than the list.
    EXPECT_EQ(HKOLunarCalendar::monthIndexes().size(), months.size());
    for (size_t i = 0; i < months.size(); ++i) {
        const auto& month = months[i];
        EXPECT_EQ(HKOLunarCalendar::monthIndexes().at(HKOLunarCalendar::monthKey(month.solarYear, month.number,
                                                                                  month.isLeap)),
                  static_cast<int>(i));
    }
    EXPECT_EQ(months[0], (HKOLunarCalendar::Month{HKOLunarCalendar::ordinal(1900, 12, 22), 1900, 11, false}));
    // The built form drops the sign: -10 in the table becomes number 10 with the leap flag set.
    EXPECT_EQ(months[1038], (HKOLunarCalendar::Month{HKOLunarCalendar::ordinal(1984, 11, 23), 1984, 10, true}));
}

}  // namespace
}  // namespace kelvo

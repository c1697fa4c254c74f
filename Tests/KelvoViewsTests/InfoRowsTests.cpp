/*
 * Checks the rows of facts shown for one day: date, repetition, reminder and progress, followed by
 * a separate note. Each test builds an event, turns it into rows at a fixed moment in Shanghai
 * time and reads the rows back by title. Besides the wording, the tests settle which rows appear
 * at all and how a fraction becomes a whole percentage.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "DetailFixtures.hpp"
#include "Kelvo/Views/Detail/DetailTexts.hpp"
#include "Kelvo/Views/Detail/InfoRows.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::shanghai;
using testing::shanghaiDate;

// A fixed moment, since next dates and progress are counted from it: a birthday on 10 March is
// five days ahead.
const Date now = shanghaiDate(2026, 3, 5, 9);

std::vector<QString> titles(const InfoRows& rows) {
    std::vector<QString> result;
    for (const InfoRow& row : rows.rows) result.push_back(row.title);
    return result;
}

// A missing row gives a marker text instead of an empty one, so a row left out cannot be mistaken
// for a row without a value.
QString valueOf(const InfoRows& rows, const char* title) {
    for (const InfoRow& row : rows.rows) {
        if (row.title == QString::fromUtf8(title)) return row.value;
    }
    return QStringLiteral("<absent>");
}

TEST(InfoRowsTests, TheReminderReadsItsTimeInTwoDigitsAndHowFarAhead) {
    struct Case {
        int hour, minute, advance;
        const char* expected;
    };
    // Hours and minutes are padded to two digits, so 9 and 5 read "09:05". An advance of 0 has
    // wording of its own for the same day instead of "0 days ahead".
    for (const Case& c : {Case{9, 5, 3, "09:05 · 提前 3 天"}, Case{8, 0, 0, "08:00 · 当天"},
                          Case{8, 0, 1, "08:00 · 提前 1 天"}, Case{23, 59, 30, "23:59 · 提前 30 天"}}) {
        Event reminded = day("生日", shanghaiDate(2026, 3, 10), Recurrence::yearly);
        reminded.setReminderEnabled(true);
        reminded.setReminderHour(c.hour);
        reminded.setReminderMinute(c.minute);
        reminded.setReminderAdvanceDays(c.advance);
        EXPECT_EQ(valueOf(InfoRows::make(reminded, now, shanghai(), std::nullopt), "提醒"), QString::fromUtf8(c.expected))
            << c.hour << ":" << c.minute << " ahead " << c.advance;
    }
}

TEST(InfoRowsTests, TheProgressIsInWholePercentWithHalvesAwayFromZero) {
    struct Case {
        double fraction;
        int expected;
    };
    // The value 0.125 tells the rounding rules apart: 12.5 goes up to 13, where rounding halves to
    // even would give 12. Fractions outside 0 to 1 are held to 0 or 100, and a value that is not a
    // number reads 0.
    for (const Case& c : {Case{0.125, 13}, Case{0.124, 12}, Case{1, 100}, Case{0, 0}, Case{0.005, 1}, Case{0.995, 100},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{1.4, 100}, Case{-0.2, 0}}) {
        EXPECT_EQ(InfoRows::wholePercent(c.fraction), c.expected) << c.fraction;
    }
    EXPECT_EQ(DetailTexts::percent(13), QStringLiteral("13%"));
}

TEST(InfoRowsTests, AFullDayListsDateRepetitionReminderAndProgressInThatOrderThenItsNote) {
    // The event is stored with its first date in 2020, but the date row must show the coming
    // occurrence in 2026.
    Event full = day("妈妈生日", shanghaiDate(2020, 3, 10), Recurrence::yearly, "记得订蛋糕", DisplayStyle::bar);
    full.setReminderEnabled(true);
    full.setReminderHour(9);
    full.setReminderMinute(5);
    full.setReminderAdvanceDays(3);
    const InfoRows rows = InfoRows::make(full, now, shanghai(), std::nullopt);
    EXPECT_EQ(titles(rows), (std::vector<QString>{"日期", "重复", "提醒", "本轮进度"}));
    EXPECT_EQ(valueOf(rows, "日期"), QStringLiteral("2026-03-10"));
    // The expected label is taken from the event itself, so this checks that the row passes it on
    // and not how it is worded.
    EXPECT_EQ(valueOf(rows, "重复"), QString::fromStdString(full.recurrenceLabel(TimeZone::system())));
    // From 2025-03-10 to 2026-03-10, 360 of 365 days gone.
    EXPECT_EQ(valueOf(rows, "本轮进度"), QStringLiteral("99%"));
    EXPECT_EQ(rows.note, QStringLiteral("记得订蛋糕"));
}

TEST(InfoRowsTests, RowsThatDoNotApplyAreLeftOut) {
    const Date pastBirthday = shanghaiDate(2025, 3, 10);
    const Date comingBirthday = shanghaiDate(2026, 3, 10);
    const Event bar = day("生日", shanghaiDate(2020, 3, 10), Recurrence::yearly, "", DisplayStyle::bar);
    const Event text = day("生日", shanghaiDate(2020, 3, 10), Recurrence::yearly, "", DisplayStyle::text);
    const Event beyond = day("远方", shanghaiDate(2200, 1, 1), Recurrence::none, "", DisplayStyle::ring);
    const Event blankNote = day("备忘", shanghaiDate(2026, 4, 1), Recurrence::none, " ", DisplayStyle::text);
    struct Case {
        const char* name;
        // The cases refer to the events above without copying them, so those must outlive the
        // list.
        const Event& event;
        std::optional<Date> selected;
        std::vector<QString> titles;
        QString date;
        QString progress;
        std::optional<QString> note;
    };
    // Progress needs a style that draws it and an occurrence that is not over: the text style
    // drops it, and so does a picked date in 2025. A day in 2200 has no next date but keeps its
    // progress row, at 0%. An empty note is left out, while a single space counts as a note.
    const std::vector<Case> cases{
        {"text style", text, std::nullopt, {"日期", "重复"}, "2026-03-10", "<absent>", std::nullopt},
        {"picked past occurrence", bar, pastBirthday, {"日期", "重复"}, "2025-03-10", "<absent>", std::nullopt},
        {"picked coming occurrence", bar, comingBirthday, {"日期", "重复", "本轮进度"}, "2026-03-10", "99%", std::nullopt},
        {"no next date", beyond, std::nullopt, {"日期", "重复", "本轮进度"}, "支持范围内无下一次", "0%", std::nullopt},
        {"a note of one space", blankNote, std::nullopt, {"日期", "重复"}, "2026-04-01", "<absent>", QStringLiteral(" ")},
    };
    for (const Case& c : cases) {
        const InfoRows rows = InfoRows::make(c.event, now, shanghai(), c.selected);
        EXPECT_EQ(titles(rows), c.titles) << c.name;
        EXPECT_EQ(valueOf(rows, "日期"), c.date) << c.name;
        EXPECT_EQ(valueOf(rows, "本轮进度"), c.progress) << c.name;
        EXPECT_EQ(rows.note, c.note) << c.name;
    }
}

}  // namespace
}  // namespace kelvo

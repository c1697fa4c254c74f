/*
 * Pins down which backup records are accepted, the exact message of each refusal, and how records
 * and days turn into each other. Most validation tests are tables: each case edits a fresh plain
 * record, validates it and compares the message, with no message meaning acceptance. Where a
 * record has two faults, the message shows which check ran first. The later tests turn a fully
 * filled day into a record and back, and show which fields come from the arguments or are dropped
 * on the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Sync/BackupEvent.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::plainRecord;
using testing::utcDate;

// One message serves for dates too late and too early, so cases below year 1 expect it as well.
const std::string rangeMessage = "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）";
// Quotes 生日, the name of the plain record, so it fits only cases that leave the name alone.
const std::string invalidField = "备份中的「生日」包含无效字段";
const std::string iconMessage = "备份中的图标无效或过大";

// The message `validate()` throws, or nothing when the record passes, on a computer in
// `systemTimeZone`.
std::optional<std::string> failure(const BackupEvent& record, const TimeZone& systemTimeZone = TimeZone::utc()) {
    // Only EventValidationError is turned into a result. Another exception leaves the function and
    // fails the test, so it cannot pass for a refusal.
    try {
        record.validate(systemTimeZone);
        return std::nullopt;
    } catch (const EventValidationError& error) {
        return error.message();
    }
}

std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// A Shanghai wall time (UTC+8, no daylight saving since 1991).
Date shanghai(long long year, unsigned month, unsigned day, int hour = 0) {
    return offsetDate(8, year, month, day, hour);
}

// One table row. The change may edit several fields at once, and an empty message means that the
// record must pass.
struct Case {
    const char* label;
    std::function<void(BackupEvent&)> change;
    std::optional<std::string> message;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A new record for each case keeps one edit from leaking into the next.
        BackupEvent record = plainRecord();
        c.change(record);
        EXPECT_EQ(failure(record), c.message) << c.label;
    }
}

TEST(BackupValidationTests, FieldChecksShareTheInvalidFieldMessage) {
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    // Limits are tested in pairs, the last accepted value and the first refused one. The note
    // limit counts characters, not bytes: 100,000 times 字 is 300,000 bytes and still passes. NaN
    // needs its own cases because it compares false with both ends of a range.
    expectCases({
        {"plain record", [](BackupEvent&) {}, std::nullopt},
        {"calendar kind in capitals", [](BackupEvent& r) { r.calendarKind = "Solar"; }, invalidField},
        {"unknown repetition", [](BackupEvent& r) { r.recurrence = "Monthly"; }, invalidField},
        {"unknown unit", [](BackupEvent& r) { r.displayUnit = "hour"; }, invalidField},
        {"empty style", [](BackupEvent& r) { r.displayStyle = ""; }, invalidField},
        {"note of 100,000 characters", [](BackupEvent& r) { r.note = repeated("字", 100'000); }, std::nullopt},
        {"note of 100,001 characters", [](BackupEvent& r) { r.note = repeated("字", 100'001); }, invalidField},
        {"sort order NaN", [=](BackupEvent& r) { r.sortOrder = nan; }, invalidField},
        {"sort order infinite", [=](BackupEvent& r) { r.sortOrder = -infinity; }, invalidField},
        {"sort order other than 0", [](BackupEvent& r) { r.sortOrder = 17.5; }, std::nullopt},
        {"target NaN", [=](BackupEvent& r) { r.targetDate = Date(nan); }, invalidField},
        {"creation infinite", [=](BackupEvent& r) { r.createdAt = Date(infinity); }, invalidField},
        {"start NaN", [=](BackupEvent& r) { r.startDate = Date(nan); }, invalidField},
        {"hour 23, minute 59, 365 days", [](BackupEvent& r) {
             r.reminderHour = 23;
             r.reminderMinute = 59;
             r.reminderAdvanceDays = 365;
         }, std::nullopt},
        {"hour 24", [](BackupEvent& r) { r.reminderHour = 24; }, invalidField},
        {"hour -1", [](BackupEvent& r) { r.reminderHour = -1; }, invalidField},
        {"minute 60", [](BackupEvent& r) { r.reminderMinute = 60; }, invalidField},
        {"minute -1", [](BackupEvent& r) { r.reminderMinute = -1; }, invalidField},
        {"366 days", [](BackupEvent& r) { r.reminderAdvanceDays = 366; }, invalidField},
        {"-1 days", [](BackupEvent& r) { r.reminderAdvanceDays = -1; }, invalidField},
        {"solar lunar-yearly", [](BackupEvent& r) { r.recurrence = "lunarYearly"; }, invalidField},
        {"weekday rule that does not parse", [](BackupEvent& r) { r.recurrence = "yearlyWeekday:13:1:1"; },
         invalidField},
    });
}

TEST(BackupValidationTests, NameMustHaveContentAndAtMost120Characters) {
    // The message quotes at most 40 characters of the name and adds an ellipsis when it cuts, and
    // a line break is quoted as a blank. Outer blanks do not rule a name out, as 1 + 118 + 1
    // characters pass. A family emoji is five scalars and 18 bytes, so 120 of them take 2,160
    // bytes and still fit.
    expectCases({
        {"three blanks", [](BackupEvent& r) { r.name = "   "; }, "备份中的「   」包含无效字段"},
        {"ideographic space and line break", [](BackupEvent& r) { r.name = "\u3000\n"; },
         "备份中的「\u3000 」包含无效字段"},
        {"120 characters", [](BackupEvent& r) { r.name = repeated("日", 120); }, std::nullopt},
        {"120 characters with a blank each side", [](BackupEvent& r) { r.name = " " + repeated("日", 118) + " "; },
         std::nullopt},
        {"121 characters", [](BackupEvent& r) { r.name = repeated("日", 121); },
         "备份中的「" + repeated("日", 40) + "…」包含无效字段"},
        // Each family emoji is several scalars and many bytes but one character.
        {"120 family emoji", [](BackupEvent& r) { r.name = repeated("👨‍👩‍👧", 120); }, std::nullopt},
        {"121 family emoji", [](BackupEvent& r) { r.name = repeated("👨‍👩‍👧", 121); },
         "备份中的「" + repeated("👨‍👩‍👧", 40) + "…」包含无效字段"},
    });
}

TEST(BackupValidationTests, MessagesQuoteASafeShortFormOfTheName) {
    expectCases({
        // Exactly 40 characters are quoted whole.
        {"40 characters", [](BackupEvent& r) {
             // The name itself is valid, so a second field has to be broken to get a message that
             // quotes it.
             r.name = repeated("é", 40);
             r.reminderHour = 24;
         }, "备份中的「" + repeated("é", 40) + "」包含无效字段"},
        // Control and direction-changing characters become blanks, one per character.
        {"controls and bidi overrides", [](BackupEvent& r) {
             r.name = "a\u202Eb\u2066c\u200Fd\u0007e\u0085f\u001B";
             r.recurrence = "yearlyWeekday";
         }, "备份中的「a b c d e f 」缺少有效的星期规则"},
        // Line and paragraph separators would break the message's line.
        {"line and paragraph separators", [](BackupEvent& r) {
             r.name = "a\u2028b\u2029c";
             r.reminderHour = 24;
         }, "备份中的「a b c」包含无效字段"},
        // The joiner inside an emoji is neither.
        {"emoji joiner kept", [](BackupEvent& r) {
             // The joiner U+200D lies just below the direction mark U+200F, which is replaced. A
             // range drawn too wide would split the family into three emoji. The tab after it
             // still becomes a blank.
             r.name = "👨‍👩‍👧\t";
             r.recurrence = "solarTerm";
         }, "备份中的「👨‍👩‍👧 」缺少有效节气规则"},
    });

    // A valid record keeps such a name as it stands.
    BackupEvent record = plainRecord();
    record.name = "a\u202Eb";
    // Replacement belongs to the message alone: the day made from the record keeps the control
    // character.
    EXPECT_EQ(record.makeEvent(std::nullopt, TimeZone::utc()).name(), "a\u202Eb");
}

TEST(BackupValidationTests, RecurrenceMustSuitTheCalendarAndCarryItsRule) {
    // Sets a complete lunar date together with the recurrence, so a case can then break one part
    // of it. The cases hold this helper by reference, which works because they run before the test
    // returns.
    auto lunar = [](BackupEvent& r, const char* recurrence) {
        r.calendarKind = "lunar";
        r.lunarMonth = 12;
        r.lunarDay = 30;
        r.recurrence = recurrence;
    };
    expectCases({
        {"lunar yearly", [&](BackupEvent& r) { lunar(r, "yearly"); }, invalidField},
        {"lunar weekly", [&](BackupEvent& r) { lunar(r, "weekly"); }, invalidField},
        // A lunar day may not repeat yearly, so the field check comes first.
        {"lunar February end", [&](BackupEvent& r) { lunar(r, "yearly:februaryEnd"); }, invalidField},
        {"lunar month end", [&](BackupEvent& r) { lunar(r, "monthly:monthEnd"); }, invalidField},
        // The lunar date need not exist in any year.
        {"lunar none on 12/30", [&](BackupEvent& r) { lunar(r, "none"); }, std::nullopt},
        {"lunar yearly on 12/30", [&](BackupEvent& r) { lunar(r, "lunarYearly"); }, std::nullopt},
        {"bare weekday rule", [](BackupEvent& r) { r.recurrence = "yearlyWeekday"; },
         "备份中的「生日」缺少有效的星期规则"},
        {"weekday rule", [](BackupEvent& r) { r.recurrence = "yearlyWeekday:5:2:1"; }, std::nullopt},
        {"bare solar term", [](BackupEvent& r) { r.recurrence = "solarTerm"; }, "备份中的「生日」缺少有效节气规则"},
        {"solar term", [](BackupEvent& r) { r.recurrence = "solarTerm:qingming"; }, std::nullopt},
        {"lunar without a day", [&](BackupEvent& r) {
             // The helper has to run first. It fills in the day, so a reset before it would be
             // undone.
             lunar(r, "none");
             r.lunarDay.reset();
         }, "备份中的「生日」缺少合法农历日期"},
        {"lunar month 13", [&](BackupEvent& r) {
             lunar(r, "none");
             r.lunarMonth = 13;
         }, "备份中的「生日」缺少合法农历日期"},
        {"lunar month 0", [&](BackupEvent& r) {
             lunar(r, "none");
             r.lunarMonth = 0;
         }, "备份中的「生日」缺少合法农历日期"},
        {"lunar day 31", [&](BackupEvent& r) {
             lunar(r, "lunarYearly");
             r.lunarDay = 31;
         }, "备份中的「生日」缺少合法农历日期"},
        {"solar with stray lunar fields", [](BackupEvent& r) { r.lunarMonth = 40; }, std::nullopt},
    });
}

TEST(BackupValidationTests, DatesAreJudgedInTheRecordsOwnZone) {
    // The upper limit is a calendar day in the record's zone, not an instant in UTC. 31 December
    // 2100, 20:00 UTC is already 04:00 on 1 January 2101 in Shanghai and is refused, while 23:00
    // Shanghai time on the last day passes.
    expectCases({
        {"unknown zone", [](BackupEvent& r) { r.dateTimeZoneID = "Mars/Olympus_Mons"; }, "备份中的日期时区无效"},
        {"unknown zone before a range failure", [](BackupEvent& r) {
             // The date is out of range too, but the zone is reported first: without a valid zone
             // there is no day to judge.
             r.dateTimeZoneID = "Nowhere";
             r.targetDate = utcDate(2150, 1, 1);
         }, "备份中的日期时区无效"},
        {"last day", [](BackupEvent& r) { r.targetDate = shanghai(2100, 12, 31, 23); }, std::nullopt},
        {"2101 in the zone", [](BackupEvent& r) { r.targetDate = utcDate(2100, 12, 31, 20); }, rangeMessage},
        {"2101 in UTC too", [](BackupEvent& r) {
             r.dateTimeZoneID = "UTC";
             r.targetDate = utcDate(2101, 1, 1);
         }, rangeMessage},
        {"start in 2101", [](BackupEvent& r) { r.startDate = shanghai(2101, 1, 1); }, rangeMessage},
        // Noon: before 1901 the zone keeps local mean time, a few minutes off UTC+8.
        {"first day", [](BackupEvent& r) { r.targetDate = shanghai(1, 1, 1, 12); }, std::nullopt},
        // The one range message also stands for dates before year 1, which must be refused too.
        {"year 0", [](BackupEvent& r) { r.targetDate = shanghai(0, 12, 31, 12); }, rangeMessage},
        {"start far in the past", [](BackupEvent& r) { r.startDate = Date(-1e12); }, rangeMessage},
        // The creation time is not a day of the zone, but the backup must be able to write it again.
        {"created in year 10000", [](BackupEvent& r) { r.createdAt = utcDate(10000, 1, 1); }, rangeMessage},
        {"created in year 0", [](BackupEvent& r) { r.createdAt = utcDate(0, 12, 31, 23, 59, 59); }, rangeMessage},
        {"created at the first second of year 1", [](BackupEvent& r) { r.createdAt = utcDate(1, 1, 1); },
         std::nullopt},
        {"created at the last second of 9999", [](BackupEvent& r) { r.createdAt = utcDate(9999, 12, 31, 23, 59, 59); },
         std::nullopt},
        {"monthly month end on 30 April", [](BackupEvent& r) {
             r.recurrence = "monthly:monthEnd";
             r.targetDate = shanghai(2024, 4, 30);
         }, std::nullopt},
        {"monthly month end on 29 April", [](BackupEvent& r) {
             r.recurrence = "monthly:monthEnd";
             r.targetDate = shanghai(2024, 4, 29);
         }, "每月最后一天策略的起算日期必须为公历当月最后一天"},
        // 30 April 20:00 in UTC is already 1 May in Shanghai.
        {"month end judged in the record's zone", [](BackupEvent& r) {
             r.recurrence = "monthly:monthEnd";
             r.targetDate = utcDate(2024, 4, 30, 20);
         }, "每月最后一天策略的起算日期必须为公历当月最后一天"},
        {"plain monthly on any day", [](BackupEvent& r) {
             r.recurrence = "monthly";
             r.targetDate = shanghai(2024, 4, 29);
         }, std::nullopt},
        {"February end on 29 February", [](BackupEvent& r) {
             r.recurrence = "yearly:februaryEnd";
             r.targetDate = shanghai(2024, 2, 29, 23);
         }, std::nullopt},
        {"February end on 28 February", [](BackupEvent& r) {
             // The last day of February is not enough. In 2023 that is the 28th, yet the rule
             // wants the 29th itself.
             r.recurrence = "yearly:februaryEnd";
             r.targetDate = shanghai(2023, 2, 28);
         }, "每年 2 月末策略仅适用于公历 2 月 29 日"},
        {"February end on 1 March", [](BackupEvent& r) {
             // Midnight on 1 March in Shanghai is still 16:00 on 29 February in UTC, so a check in
             // UTC would wrongly let this record pass.
             r.recurrence = "yearly:februaryEnd";
             r.targetDate = shanghai(2024, 3, 1);
         }, "每年 2 月末策略仅适用于公历 2 月 29 日"},
    });
}

TEST(BackupValidationTests, WithoutAZoneTheComputersZoneDecides) {
    BackupEvent record = plainRecord();
    record.dateTimeZoneID.reset();
    record.recurrence = "monthly:monthEnd";
    // The same instant is 30 April in UTC and 04:00 on 1 May in Shanghai, so only the zone handed
    // to validate decides between the two results below.
    record.targetDate = utcDate(2024, 4, 30, 20);
    EXPECT_EQ(failure(record, TimeZone::utc()), std::nullopt);
    EXPECT_EQ(failure(record, testing::zone("Asia/Shanghai")), "每月最后一天策略的起算日期必须为公历当月最后一天");
}

TEST(BackupValidationTests, PresetIconAndIconImageAreChecked) {
    // The image text must be strict Base64: padding present and at the end, no blanks or line
    // breaks, and not empty. The size limit counts characters of text. Both long texts have a
    // length divisible by 4, so the one of 3,000,004 is refused for its size and not for missing
    // padding.
    expectCases({
        {"known preset icon", [](BackupEvent& r) { r.presetIcon = "term_qingming"; }, std::nullopt},
        {"unknown preset icon", [](BackupEvent& r) { r.presetIcon = "Birthday"; }, "备份中的预设图标无效"},
        {"one byte of image", [](BackupEvent& r) { r.iconBase64 = "AA=="; }, std::nullopt},
        {"empty", [](BackupEvent& r) { r.iconBase64 = ""; }, iconMessage},
        {"line break", [](BackupEvent& r) { r.iconBase64 = "AAAA\nAAAA"; }, iconMessage},
        {"line break at the end", [](BackupEvent& r) { r.iconBase64 = "AAAA\r\n"; }, iconMessage},
        {"blank", [](BackupEvent& r) { r.iconBase64 = "AAAA AAA="; }, iconMessage},
        {"missing padding", [](BackupEvent& r) { r.iconBase64 = "AA"; }, iconMessage},
        {"URL alphabet", [](BackupEvent& r) { r.iconBase64 = "-_-_"; }, iconMessage},
        {"padding inside", [](BackupEvent& r) { r.iconBase64 = "AA==AAAA"; }, iconMessage},
        {"3,000,000 bytes of text", [](BackupEvent& r) { r.iconBase64 = std::string(3'000'000, 'A'); },
         std::nullopt},
        {"3,000,004 bytes of text", [](BackupEvent& r) { r.iconBase64 = std::string(3'000'004, 'A'); },
         iconMessage},
    });
}

TEST(BackupValidationTests, ChecksRunInOrderAndTheFirstFailureIsThrown) {
    expectCases({
        {"field before zone", [](BackupEvent& r) {
             // Both fields are wrong, and the field message wins over the one about the zone.
             // Swapping the checks in validate would change what this case sees.
             r.reminderHour = 24;
             r.dateTimeZoneID = "Nowhere";
         }, invalidField},
        {"weekday rule before icon", [](BackupEvent& r) {
             r.recurrence = "yearlyWeekday";
             r.iconBase64 = "";
         }, "备份中的「生日」缺少有效的星期规则"},
        {"range before month end", [](BackupEvent& r) {
             r.recurrence = "monthly:monthEnd";
             r.targetDate = shanghai(2101, 1, 31);
         }, rangeMessage},
        {"preset icon before image", [](BackupEvent& r) {
             r.presetIcon = "none";
             r.iconBase64 = "";
         }, "备份中的预设图标无效"},
    });
}

Event dayWithEveryField() {
    // The values show up careless copying: blanks around the name would be lost to trimming, and
    // half a second in the target date to rounding. iconFile and deletedAt are filled although a
    // record does not carry them, so that a day made from the record can be seen to lack the old
    // values.
    Event day({
        .id = testing::uuid("9D7C6B5A-4E3F-4A1B-8C2D-1E0F9A8B7C6D"),
        .name = " 妈妈生日 ",
        .calendarKind = CalendarKind::lunar,
        .targetDate = shanghai(2024, 9, 17).addingTimeInterval(0.5),
        .lunarMonth = 8,
        .lunarDay = 15,
        .isLeapMonth = false,
        .recurrence = Recurrence::lunarYearly,
        .startDate = shanghai(2024, 1, 1),
        .reminderEnabled = true,
        .reminderHour = 8,
        .reminderMinute = 30,
        .reminderAdvanceDays = 3,
        .note = "买/月饼",
        .iconFile = "stored.png",
        .presetIcon = EventIcon::moon,
        .dateTimeZoneID = "Asia/Shanghai",
        .displayUnit = DisplayUnit::week,
        .displayStyle = DisplayStyle::ring,
        .createdAt = utcDate(2023, 6, 1, 12),
        .deletedAt = utcDate(2024, 6, 1),
    });
    // The image bytes are held in the day itself, which later shows that a record takes its image
    // text from elsewhere.
    day.setIconImageData(std::string("\x89PNG", 4));
    return day;
}

TEST(BackupValidationTests, RecordOfADayCopiesTheStoredFields) {
    const Event day = dayWithEveryField();
    // Image text, pinned state and sort order come from the arguments, not from the day. The day
    // holds image bytes of its own, yet iconBase64 must equal the text passed in.
    const BackupEvent record(day, "iVBO", true, 0);
    EXPECT_EQ(record.id, day.id());
    EXPECT_EQ(record.name, " 妈妈生日 ");
    EXPECT_EQ(record.calendarKind, "lunar");
    EXPECT_EQ(record.targetDate, day.targetDate());
    EXPECT_EQ(record.lunarMonth, 8);
    EXPECT_EQ(record.lunarDay, 15);
    EXPECT_EQ(record.isLeapMonth, false);
    EXPECT_EQ(record.recurrence, "lunarYearly");
    EXPECT_EQ(record.startDate, day.startDate());
    EXPECT_TRUE(record.reminderEnabled);
    EXPECT_EQ(record.reminderHour, 8);
    EXPECT_EQ(record.reminderMinute, 30);
    EXPECT_EQ(record.reminderAdvanceDays, 3);
    EXPECT_EQ(record.note, "买/月饼");
    EXPECT_EQ(record.displayUnit, "week");
    EXPECT_EQ(record.displayStyle, "ring");
    EXPECT_TRUE(record.pinned);
    EXPECT_EQ(record.sortOrder, 0);
    EXPECT_EQ(record.createdAt, day.createdAt());
    EXPECT_EQ(record.iconBase64, "iVBO");
    EXPECT_EQ(record.presetIcon, "moon");
    EXPECT_EQ(record.dateTimeZoneID, "Asia/Shanghai");
}

TEST(BackupValidationTests, RecordQualifiesAMonthlyRecurrenceOnly) {
    // Plain monthly gains the suffix :fixedDay, and strings that already carry a parameter stay as
    // they are. The match is exact in case, so Monthly is written unchanged.
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"monthly", "monthly:fixedDay"},
        {"monthly:fixedDay", "monthly:fixedDay"},
        {"monthly:monthEnd", "monthly:monthEnd"},
        {"Monthly", "Monthly"},  // not a monthly repetition at all
        {"yearly:februaryEnd", "yearly:februaryEnd"},
        {"yearlyWeekday:5:2:1", "yearlyWeekday:5:2:1"},
        {"solarTerm:dongzhi", "solarTerm:dongzhi"},
    };
    for (const auto& c : cases) {
        Event day = plainRecord().makeEvent(std::nullopt, TimeZone::utc());
        // The raw string is set after the day is made, because makeEvent validates and would
        // refuse a record that says Monthly.
        day.setRecurrenceRaw(c.stored);
        EXPECT_EQ(BackupEvent(day, std::nullopt, false, 0).recurrence, c.written) << c.stored;
    }
}

TEST(BackupValidationTests, MakeEventGivesANewDayWithTheRecordsFields) {
    BackupEvent record(dayWithEveryField(), base64Encode("\x89PNG"), true, 0);
    // The file name is given by the caller and the image bytes are not put into the day, so
    // iconFile must be the new name and iconImageData must be empty, although the record contains
    // the image.
    const Event day = record.makeEvent("imported.png", TimeZone::utc());
    const Event original = dayWithEveryField();
    EXPECT_EQ(day.id(), original.id());
    EXPECT_EQ(day.name(), original.name());
    EXPECT_EQ(day.calendarKindRaw(), "lunar");
    EXPECT_EQ(day.targetDate(), original.targetDate());
    EXPECT_EQ(day.lunarMonth(), 8);
    EXPECT_EQ(day.lunarDay(), 15);
    EXPECT_EQ(day.isLeapMonth(), false);
    EXPECT_EQ(day.recurrenceRaw(), "lunarYearly");
    EXPECT_EQ(day.startDate(), original.startDate());
    EXPECT_EQ(day.reminderEnabled(), true);
    EXPECT_EQ(day.reminderHour(), 8);
    EXPECT_EQ(day.reminderMinute(), 30);
    EXPECT_EQ(day.reminderAdvanceDays(), 3);
    EXPECT_EQ(day.note(), original.note());
    EXPECT_EQ(day.iconFile(), "imported.png");
    EXPECT_EQ(day.iconImageData(), std::nullopt);
    EXPECT_EQ(day.presetIconRaw(), "moon");
    EXPECT_EQ(day.dateTimeZoneID(), "Asia/Shanghai");
    EXPECT_EQ(day.displayUnitRaw(), "week");
    EXPECT_EQ(day.displayStyleRaw(), "ring");
    EXPECT_EQ(day.createdAt(), original.createdAt());
    // The source day was marked as deleted, but a record has no place for that, so the day comes
    // back undeleted.
    EXPECT_EQ(day.deletedAt(), std::nullopt);

    // The parameter folded into the repetition string survives.
    for (const char* recurrence : {"monthly:monthEnd", "monthly:fixedDay", "yearly:februaryEnd",
                                   "yearlyWeekday:5:-1:7", "solarTerm:lichun", "weekly"}) {
        BackupEvent solar = plainRecord();
        solar.recurrence = recurrence;
        // 29 February 2024 is both the last day of its month and the one date that
        // yearly:februaryEnd accepts, so a single date suits all six rules.
        solar.targetDate = shanghai(2024, 2, 29);
        EXPECT_EQ(solar.makeEvent(std::nullopt, TimeZone::utc()).recurrenceRaw(), recurrence);
    }

    // A day whose stored string is plain "monthly" leaves and comes back qualified.
    Event monthly = plainRecord().makeEvent(std::nullopt, TimeZone::utc());
    // Going out adds the suffix and coming back keeps it, so the round trip changes the stored
    // string once, from monthly to monthly:fixedDay.
    monthly.setRecurrenceRaw("monthly");
    EXPECT_EQ(BackupEvent(monthly, std::nullopt, false, 0).makeEvent(std::nullopt, TimeZone::utc()).recurrenceRaw(),
              "monthly:fixedDay");
}

TEST(BackupValidationTests, MakeEventRefusesWhatValidateRefuses) {
    BackupEvent record = plainRecord();
    record.presetIcon = "nothing";
    try {
        // makeEvent validates before it hands out a day, so a caller gets the same message as from
        // validate and no half-made day. Reaching the next line means that nothing was refused.
        record.makeEvent(std::nullopt, TimeZone::utc());
        ADD_FAILURE() << "expected a refusal";
    } catch (const EventValidationError& error) {
        EXPECT_EQ(error.message(), "备份中的预设图标无效");
    }
}

}  // namespace
}  // namespace kelvo

/*
 * Checks which payloads EventSyncPayload::validate accepts, with which message it refuses the
 * others, and what redacted leaves behind in a tombstone. The table tests start from the good
 * payload of payload(), spoil it through a Case and compare the text from failure() with the
 * expected one. Where two things are spoiled at once, the message shows which check runs first:
 * version and identity come before the dates, then the content, and the image digest last. A
 * payload marked purged skips content and digest. Messages are compared in full, so rewording one
 * in the library means changing it here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::plainPayload;
using testing::utcDate;
using testing::uuid;

// Expected both for a format version outside 1 to 6 and for a payload whose id is not the one
// asked for, so the text alone does not tell these two refusals apart.
const std::string newerVersion = "此修订需要更新版本的Kelvo，暂时只能保留原始数据。";
const std::string invalidDate = "修订包含无效日期";
const std::string invalidDigest = "修订图片标识无效";
// A well-formed digest of 64 lower-case hex digits. The digest cases shorten it, lengthen it or
// swap its first digit to get malformed ones.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const double nan = std::nan("");
const double infinity = std::numeric_limits<double>::infinity();

// A payload of a solar day in UTC, so that nothing depends on the computer's zone.
EventSyncPayload payload() {
    EventSyncPayload result = plainPayload();
    result.dateTimeZoneID = "UTC";
    return result;
}

// Turns the outcome of validate into a value: nullopt when the payload is accepted, otherwise the
// message of the error. Only EventValidationError is caught, so an exception of another type still
// fails the test. Without an eventID no identity is demanded.
std::optional<std::string> failure(const EventSyncPayload& payload, const std::optional<UUID>& eventID = std::nullopt) {
    try {
        payload.validate(eventID, TimeZone::utc());
        return std::nullopt;
    } catch (const EventValidationError& error) {
        return error.message();
    }
}

// One row of a table test. The change is applied to a fresh good payload, and a message of nullopt
// means that the changed payload must still be accepted.
struct Case {
    const char* label;
    std::function<void(EventSyncPayload&)> change;
    std::optional<std::string> message;
};

// Builds a new payload for each case, so that no change leaks into the next one. The label is
// printed with a mismatch, since all cases share this one EXPECT_EQ.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EventSyncPayload changed = payload();
        c.change(changed);
        EXPECT_EQ(failure(changed), c.message) << c.label;
    }
}

TEST(PayloadValidationTests, FormatVersionsOneToSixAreRead) {
    expectCases({
        {"no version", [](EventSyncPayload& p) { p.formatVersion.reset(); }, std::nullopt},
        {"version 1", [](EventSyncPayload& p) { p.formatVersion = 1; }, std::nullopt},
        {"version 5", [](EventSyncPayload& p) { p.formatVersion = 5; }, std::nullopt},
        {"version 6", [](EventSyncPayload& p) { p.formatVersion = 6; }, std::nullopt},
        {"version 0", [](EventSyncPayload& p) { p.formatVersion = 0; }, newerVersion},
        {"version -1", [](EventSyncPayload& p) { p.formatVersion = -1; }, newerVersion},
        {"version 7", [](EventSyncPayload& p) { p.formatVersion = 7; }, newerVersion},
        // The version is judged before the dates.
        {"version 7 with a NaN date", [](EventSyncPayload& p) {
             // Either fault alone would be refused, but with different messages, so getting
             // newerVersion here proves the order of the two checks.
             p.formatVersion = 7;
             p.targetDate = Date(nan);
         }, newerVersion},
    });
}

TEST(PayloadValidationTests, APayloadOfAnotherDayReadsAsNewer) {
    const EventSyncPayload day = payload();
    EXPECT_EQ(failure(day, std::nullopt), std::nullopt);
    EXPECT_EQ(failure(day, day.id), std::nullopt);
    // This id only has to differ from the one plainPayload gives. If the fixture ever took the
    // same id, both refusals in this test would turn into other results.
    EXPECT_EQ(failure(day, uuid("00000000-0000-4000-8000-000000000000")), newerVersion);
    // Another day's id is refused before its broken dates are looked at.
    EventSyncPayload broken = day;
    broken.createdAt = Date(nan);
    EXPECT_EQ(failure(broken, uuid("00000000-0000-4000-8000-000000000000")), newerVersion);
}

TEST(PayloadValidationTests, DatesMustBeFiniteEvenInATombstone) {
    // Runs the same table for a live payload and for a tombstone, because the target, creation and
    // trash dates are checked in both. The lambdas capture purged by value, so each stored
    // function keeps the flag of its own round.
    for (const bool purged : {false, true}) {
        expectCases({
            {"NaN target", [=](EventSyncPayload& p) {
                 p.purged = purged;
                 p.targetDate = Date(nan);
             }, invalidDate},
            {"infinite creation", [=](EventSyncPayload& p) {
                 p.purged = purged;
                 p.createdAt = Date(-infinity);
             }, invalidDate},
            {"NaN trash date", [=](EventSyncPayload& p) {
                 p.purged = purged;
                 p.deletedAt = Date(nan);
             }, invalidDate},
            {"finite trash date", [=](EventSyncPayload& p) {
                 p.purged = purged;
                 // Being in the trash is no fault in itself: a payload with a valid deletedAt
                 // passes whether or not it is purged.
                 p.deletedAt = utcDate(2024, 1, 1);
             }, std::nullopt},
        });
    }
    // The start date is left to the day's rules.
    expectCases({
        {"NaN start", [](EventSyncPayload& p) { p.startDate = Date(nan); }, "备份中的「生日」包含无效字段"},
        {"NaN start in a tombstone", [](EventSyncPayload& p) {
             // The start date belongs to the content, which a tombstone skips. The same NaN that
             // is refused in the live payload above therefore passes here.
             p.purged = true;
             p.startDate = Date(nan);
         }, std::nullopt},
    });
}

// The name quoted inside the message is that of the payload: empty in the first case, the
// fixture's own name in the others. Renaming the day in plainPayload would break these texts.
TEST(PayloadValidationTests, ContentFollowsTheRulesOfABackupRecord) {
    expectCases({
        {"empty name", [](EventSyncPayload& p) { p.name = ""; }, "备份中的「」包含无效字段"},
        {"unknown repetition", [](EventSyncPayload& p) { p.recurrenceRaw = "fortnightly"; },
         "备份中的「生日」包含无效字段"},
        {"hour 24", [](EventSyncPayload& p) { p.reminderHour = 24; }, "备份中的「生日」包含无效字段"},
        {"unknown zone", [](EventSyncPayload& p) { p.dateTimeZoneID = "Atlantis/Capital"; }, "备份中的日期时区无效"},
        {"2101", [](EventSyncPayload& p) { p.targetDate = utcDate(2101, 1, 1); },
         "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）"},
        // The one range message also refuses dates before year 1.
        {"year 0", [](EventSyncPayload& p) { p.targetDate = utcDate(0, 6, 1); },
         "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）"},
        // A creation time must have the text a backup writes, years 0001 to 9999.
        {"created in year 10000", [](EventSyncPayload& p) { p.createdAt = utcDate(10000, 1, 1); },
         "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）"},
        {"created in year 0", [](EventSyncPayload& p) { p.createdAt = utcDate(0, 12, 31, 23, 59, 59); },
         "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）"},
        {"created in year 9999", [](EventSyncPayload& p) { p.createdAt = utcDate(9999, 12, 31, 23, 59, 59); },
         std::nullopt},
        {"month end on 29 April", [](EventSyncPayload& p) {
             // April has 30 days, so the 29th is one day short of the month's end that this policy
             // requires of its starting date.
             p.recurrenceRaw = "monthly:monthEnd";
             p.targetDate = utcDate(2024, 4, 29);
         }, "每月最后一天策略的起算日期必须为公历当月最后一天"},
        // A received plain "monthly" is judged in its qualified form.
        {"plain monthly", [](EventSyncPayload& p) { p.recurrenceRaw = "monthly"; }, std::nullopt},
        {"unknown preset icon", [](EventSyncPayload& p) { p.presetIconRaw = "rocket"; }, "备份中的预设图标无效"},
        // The icon's file name is not part of the content that is checked.
        {"odd icon file", [](EventSyncPayload& p) { p.iconFile = "../../etc/passwd"; }, std::nullopt},
        {"lunar day", [](EventSyncPayload& p) {
             p.calendarKindRaw = "lunar";
             p.recurrenceRaw = "lunarYearly";
             p.lunarMonth = 8;
             p.lunarDay = 15;
         }, std::nullopt},
    });
}

TEST(PayloadValidationTests, ImageDigestIsSixtyFourLowerCaseHexDigits) {
    // Right in length and wrong only in case, so this refusal cannot come from the length check.
    // The "a g" case does likewise for the alphabet: one letter plus the 63 remaining digits makes
    // 64 again.
    const std::string upper = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
    expectCases({
        {"no digest", [](EventSyncPayload& p) { p.iconImageHash.reset(); }, std::nullopt},
        {"digest of bytes", [](EventSyncPayload& p) { p.iconImageHash = EventSyncPayload::imageHash("png"); },
         std::nullopt},
        {"upper case", [&](EventSyncPayload& p) { p.iconImageHash = upper; }, invalidDigest},
        {"63 digits", [](EventSyncPayload& p) { p.iconImageHash = emptyDigest.substr(1); }, invalidDigest},
        {"65 digits", [](EventSyncPayload& p) { p.iconImageHash = emptyDigest + "0"; }, invalidDigest},
        {"a g", [](EventSyncPayload& p) { p.iconImageHash = "g" + emptyDigest.substr(1); }, invalidDigest},
        {"empty", [](EventSyncPayload& p) { p.iconImageHash = ""; }, invalidDigest},
        // The digest is checked last.
        {"broken content and digest", [](EventSyncPayload& p) {
             // Minutes end at 59, so the content is refused first and the empty digest is never
             // reached.
             p.reminderMinute = 60;
             p.iconImageHash = "";
         }, "备份中的「生日」包含无效字段"},
    });
}

TEST(PayloadValidationTests, ATombstoneNeedsOnlyItsIdentityAndDates) {
    expectCases({
        {"tombstone with nonsense content", [](EventSyncPayload& p) {
             // Each of these values is of a kind that the tests above see refused in a live
             // payload. Together they show that purged switches off the content rules as well as
             // the digest rule.
             p.purged = true;
             p.name = "";
             p.recurrenceRaw = "every blue moon";
             p.dateTimeZoneID = "Nowhere";
             p.iconImageHash = "NOT A DIGEST";
         }, std::nullopt},
    });
}

TEST(PayloadValidationTests, ValidationChangesNothing) {
    EventSyncPayload broken = payload();
    // Chosen to make validation fail, because the refusing path must leave the payload untouched
    // too.
    broken.reminderHour = 99;
    const EventSyncPayload before = broken;
    EXPECT_NE(failure(broken), std::nullopt);
    EXPECT_EQ(broken, before);
}

TEST(PayloadValidationTests, TombstoneKeepsOnlyTheIdAndTheTrashDate) {
    // Gives the fields values unlike those a tombstone should hold, so that whatever redacted
    // forgets to reset shows up in the comparison below.
    EventSyncPayload trashed = payload();
    trashed.formatVersion = 6;
    trashed.name = "旧日子";
    trashed.calendarKindRaw = "lunar";
    trashed.lunarMonth = 1;
    trashed.lunarDay = 1;
    trashed.isLeapMonth = false;
    trashed.recurrenceRaw = "lunarYearly";
    trashed.startDate = utcDate(2020, 1, 1);
    trashed.reminderEnabled = true;
    trashed.reminderHour = 7;
    trashed.reminderMinute = 45;
    trashed.reminderAdvanceDays = 2;
    trashed.note = "note";
    trashed.iconFile = "icon.png";
    trashed.presetIconRaw = "moon";
    trashed.displayUnitRaw = "week";
    trashed.displayStyleRaw = "bar";
    trashed.deletedAt = utcDate(2024, 2, 3, 4, 5, 6);
    trashed.iconImageHash = emptyDigest;

    const Date now = utcDate(2024, 7, 1, 12);
    const EventSyncPayload tombstone = trashed.redacted(now);

    // Optional fields that are not set here stay absent, among them the lunar date, the zone, the
    // start date and the icon fields. Only the id and deletedAt come from the trashed payload;
    // createdAt takes the moment passed to redacted.
    EventSyncPayload expected;
    expected.formatVersion = 2;
    expected.id = trashed.id;
    expected.name = "";
    expected.calendarKindRaw = "solar";
    // Date counts its seconds from the start of 2001, so this negative value is the start of 1970:
    // a fixed date that tells nothing of the day's real one.
    expected.targetDate = Date(-978307200);
    expected.recurrenceRaw = "none";
    expected.reminderEnabled = false;
    expected.reminderHour = 9;
    expected.reminderMinute = 0;
    expected.reminderAdvanceDays = 0;
    expected.note = "";
    expected.displayUnitRaw = "day";
    expected.displayStyleRaw = "text";
    expected.createdAt = now;
    expected.deletedAt = utcDate(2024, 2, 3, 4, 5, 6);
    expected.purged = true;
    EXPECT_EQ(tombstone, expected);

    // Equality of the structs says nothing about the written form. The absent fields must be left
    // out of the JSON as keys, not written as null.
    const json::Value written = json::parse(EventSyncPayload::encode(tombstone));
    for (const char* key : {"iconImageHash", "iconFile", "presetIconRaw", "dateTimeZoneID", "startDate", "lunarMonth",
                            "lunarDay", "isLeapMonth"}) {
        EXPECT_FALSE(written.contains(key)) << key;
    }
    // A tombstone has to pass validation under the original id, or other devices could not accept
    // it.
    EXPECT_EQ(failure(tombstone, trashed.id), std::nullopt);
}

TEST(PayloadValidationTests, TombstonesOfALiveDayOrAtAnotherMomentDiffer) {
    const EventSyncPayload live = payload();
    const EventSyncPayload first = live.redacted(utcDate(2024, 7, 1));
    // A day that was never in the trash gets no trash date made up for it, not even the moment of
    // redaction.
    EXPECT_EQ(first.deletedAt, std::nullopt);
    EXPECT_EQ(first.id, live.id);
    // The moment ends up in createdAt, so two tombstones of the same day made a day apart are
    // unequal, and sameContent tells them apart as well.
    const EventSyncPayload second = live.redacted(utcDate(2024, 7, 2));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.sameContent(second));
}

}  // namespace
}  // namespace kelvo

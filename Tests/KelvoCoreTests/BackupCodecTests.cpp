/*
 * Pins down the backup format: what BackupCodec writes, what it accepts from other writers, and
 * which error each kind of bad input gives. Most tests start from plainRecord, change one thing
 * through fileOf or documentOf, and pass the result through encode or decode. Two error families
 * are kept apart. The refusal helper catches an EventValidationError, whose message is compared
 * word for word, and decodingFailure catches a json::DecodingError, of which only the kind is
 * compared. Several inputs are wrong in two ways, so the error that comes out shows which check
 * runs first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::plainRecord;
using testing::utcDate;
using testing::uuid;

BackupFile fileOf(std::vector<BackupEvent> events) {
    BackupFile file;
    file.version = 2;
    file.exportedAt = utcDate(2024, 6, 1, 9, 30);
    file.events = std::move(events);
    return file;
}

BackupEvent recordNamed(const char* id, const char* name) {
    BackupEvent record = plainRecord();
    record.id = uuid(id);
    record.name = name;
    return record;
}

// The message of the EventValidationError that `run` throws; fails the test on anything else.
template <typename Run>
std::string refusal(Run run) {
    try {
        run();
    } catch (const EventValidationError& error) {
        return error.message();
    }
    // Reached only when run returned normally; an exception of another type passes through to
    // GoogleTest. ADD_FAILURE is used because ASSERT macros cannot stand in a function that
    // returns a value.
    ADD_FAILURE() << "expected a refusal";
    return {};
}

template <typename Run>
json::DecodingError::Kind decodingFailure(Run run) {
    try {
        run();
    } catch (const json::DecodingError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "expected a decoding error";
    // Some value has to be returned. The failure is already recorded, so even a test that expects
    // dataCorrupted cannot pass by it.
    return json::DecodingError::Kind::dataCorrupted;
}

// A valid document as JSON, to be changed by a test and then decoded.
json::Value documentOf(std::vector<BackupEvent> events) {
    return fileOf(std::move(events)).toJson();
}

BackupFile decodeValue(const json::Value& document) {
    // Goes through text, so a changed document meets the same parsing and checks as a real backup.
    return BackupCodec::decode(document.dump(), TimeZone::utc());
}

TEST(BackupCodecTests, EncodesPrettySortedJsonWithUTCDatesAtWholeSeconds) {
    BackupEvent record = plainRecord();
    // The 0.75 seconds must vanish from the text, which ends in 16:00:00Z below.
    record.targetDate = utcDate(2024, 4, 30, 16).addingTimeInterval(0.75);
    record.startDate = utcDate(2023, 12, 31, 16);
    record.lunarMonth = 4;
    record.note = "带/斜线";
    BackupFile file = fileOf({record});
    file.settings = std::map<std::string, std::string>{{"theme", "dark"}, {"appearance", "system"}};
    const std::string text = BackupCodec::encode(file);

    const json::Value document = json::parse(text);
    EXPECT_EQ(document["version"], 2);
    EXPECT_EQ(document["exportedAt"], "2024-06-01T09:30:00Z");
    EXPECT_EQ(document["settings"], (json::Value{{"appearance", "system"}, {"theme", "dark"}}));
    const json::Value& written = document["events"][0];
    EXPECT_EQ(written["targetDate"], "2024-04-30T16:00:00Z");
    EXPECT_EQ(written["startDate"], "2023-12-31T16:00:00Z");
    EXPECT_EQ(written["createdAt"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(written["id"], "3B1F8E2A-6C4D-4F5E-9A8B-7C6D5E4F3A2B");
    EXPECT_EQ(written["lunarMonth"], 4);
    EXPECT_EQ(written["note"], "带/斜线");
    EXPECT_TRUE(written["sortOrder"].is_number());
    // Optional fields without a value are left out, never written as null.
    for (const char* key : {"lunarDay", "isLeapMonth", "iconBase64", "presetIcon"}) {
        EXPECT_FALSE(written.contains(key)) << key;
    }
    // The sixteen keys a record always has, plus startDate and lunarMonth, which are set above.
    EXPECT_EQ(written.size(), 18u);

    // One member per line, and the keys of the record in ascending order.
    std::istringstream lines(text);
    std::vector<std::string> recordKeys;
    for (std::string line; std::getline(lines, line);) {
        // With two blanks per level, members of a record are indented by six, while those of
        // settings have four and do not match. The key starts at position 7, after the quote, and
        // runs to the next quote.
        if (line.rfind("      \"", 0) == 0) recordKeys.push_back(line.substr(7, line.find('"', 7) - 7));
    }
    ASSERT_EQ(recordKeys.size(), 18u);
    EXPECT_TRUE(std::is_sorted(recordKeys.begin(), recordKeys.end()));
    // Both searches give the same position only if the sorted, indented block begins at the
    // settings key. A different layout makes the first one npos.
    EXPECT_EQ(text.find("\"settings\": {\n    \"appearance\": \"system\",\n    \"theme\": \"dark\"\n  }"),
              text.find("\"settings\""));
}

TEST(BackupCodecTests, DecodingGivesBackWhatWasEncoded) {
    BackupEvent full = plainRecord();
    full.calendarKind = "lunar";
    full.lunarMonth = 12;
    full.lunarDay = 30;
    full.isLeapMonth = true;
    full.recurrence = "lunarYearly";
    full.startDate = utcDate(2024, 1, 1);
    full.reminderEnabled = true;
    full.reminderAdvanceDays = 365;
    full.note = "第一行\n第二行 \"引号\"";
    full.pinned = true;
    full.iconBase64 = "iVBORw0KGgo=";
    full.presetIcon = "gift";
    BackupFile file = fileOf({full, plainRecord()});
    file.version = 1;
    // An empty map is not the same as no settings, and the difference must survive the round trip.
    file.settings = std::map<std::string, std::string>{};

    const std::string bytes = BackupCodec::encode(file);
    const BackupFile decoded = BackupCodec::decode(bytes, TimeZone::utc());
    EXPECT_EQ(decoded.version, 1);
    EXPECT_EQ(decoded.exportedAt, file.exportedAt);
    EXPECT_EQ(decoded.settings, file.settings);
    ASSERT_EQ(decoded.events.size(), 2u);
    EXPECT_EQ(decoded.events[0].toJson(), full.toJson());
    // The second record has none of the optional values set above, so nothing may carry over from
    // the first.
    EXPECT_EQ(decoded.events[1].toJson(), plainRecord().toJson());
    // Encoding the decoded file again gives the same bytes, so repeated export and import does not
    // drift.
    EXPECT_EQ(BackupCodec::encode(decoded), bytes);
}

TEST(BackupCodecTests, FractionalSecondsComeBackAtTheWholeSecond) {
    BackupEvent record = plainRecord();
    // Rounding to the nearest second would give 31 here; the fraction has to be cut off.
    record.createdAt = utcDate(2024, 3, 1, 10, 20, 30).addingTimeInterval(0.999);
    // Counted from 1970 or 2001, a time in 1960 is negative, and cutting towards zero would give
    // second 31. Only rounding down gives 30.
    record.targetDate = utcDate(1960, 3, 1, 10, 20, 30).addingTimeInterval(0.25);
    record.dateTimeZoneID = "UTC";
    const BackupEvent back = BackupCodec::decode(BackupCodec::encode(fileOf({record})), TimeZone::utc()).events.front();
    EXPECT_EQ(back.createdAt, utcDate(2024, 3, 1, 10, 20, 30));
    EXPECT_EQ(back.targetDate, utcDate(1960, 3, 1, 10, 20, 30));
}

// Layout is not part of the format: a writer with other habits (a blank before each colon, escaped
// slashes, a whole number for the position, a lower-case id) is read alike.
TEST(BackupCodecTests, ReadsDocumentsOfOtherWriters) {
    const std::string text = R"({
  "events" : [
    {
      "calendarKind" : "solar",
      "createdAt" : "2023-11-14T22:13:20Z",
      "dateTimeZoneID" : "Asia\/Shanghai",
      "displayStyle" : "text",
      "displayUnit" : "day",
      "iconBase64" : "ab\/c",
      "id" : "3b1f8e2a-6c4d-4f5e-9a8b-7c6d5e4f3a2b",
      "name" : "\u751f\u65e5",
      "note" : "",
      "pinned" : true,
      "recurrence" : "none",
      "reminderAdvanceDays" : 0,
      "reminderEnabled" : false,
      "reminderHour" : 9,
      "reminderMinute" : 0,
      "sortOrder" : 0,
      "targetDate" : "2024-04-30T16:00:00Z"
    }
  ],
  "exportedAt" : "0999-06-01T09:30:00Z",
  "version" : 2
})";
    const BackupFile file = BackupCodec::decode(text, TimeZone::utc());
    // The year is padded to four digits in the text and still means 999.
    EXPECT_EQ(file.exportedAt, utcDate(999, 6, 1, 9, 30));
    ASSERT_EQ(file.events.size(), 1u);
    BackupEvent expected = plainRecord();
    expected.pinned = true;
    expected.iconBase64 = "ab/c";
    EXPECT_EQ(file.events.front().toJson(), expected.toJson());
}

TEST(BackupCodecTests, OptionalKeysMayBeMissingOrNullAndUnknownKeysAreIgnored) {
    json::Value document = documentOf({plainRecord()});
    document.erase("settings");
    // Unknown keys are tried at both levels: this one beside the events and "color" inside a
    // record.
    document["comment"] = "from a later version";
    json::Value& record = document["events"][0];
    record["lunarMonth"] = nullptr;
    record["startDate"] = nullptr;
    record["iconBase64"] = nullptr;
    record["color"] = "red";
    const BackupFile file = decodeValue(document);
    EXPECT_EQ(file.settings, std::nullopt);
    EXPECT_EQ(file.events.front().lunarMonth, std::nullopt);
    EXPECT_EQ(file.events.front().startDate, std::nullopt);
    EXPECT_EQ(file.events.front().iconBase64, std::nullopt);
}

TEST(BackupCodecTests, ReaderErrorsPassThroughUnchanged) {
    using Kind = json::DecodingError::Kind;
    // Applies one change to the single record of an otherwise valid document, so the error can
    // only come from that change.
    auto withRecord = [](auto change) {
        json::Value document = documentOf({plainRecord()});
        change(document["events"][0]);
        return document;
    };
    // The kinds follow from what is wrong: a required key that is absent gives keyNotFound, null
    // in its place valueNotFound, a value of another JSON type typeMismatch, and text that cannot
    // be read as the expected value dataCorrupted.
    EXPECT_EQ(decodingFailure([&] { decodeValue(withRecord([](json::Value& r) { r.erase("pinned"); })); }),
              Kind::keyNotFound);
    EXPECT_EQ(decodingFailure([&] { decodeValue(withRecord([](json::Value& r) { r.erase("sortOrder"); })); }),
              Kind::keyNotFound);
    EXPECT_EQ(decodingFailure([&] { decodeValue(withRecord([](json::Value& r) { r["name"] = nullptr; })); }),
              Kind::valueNotFound);
    EXPECT_EQ(decodingFailure([&] { decodeValue(withRecord([](json::Value& r) { r["reminderHour"] = "9"; })); }),
              Kind::typeMismatch);
    EXPECT_EQ(decodingFailure([&] { decodeValue(withRecord([](json::Value& r) { r["id"] = "not-a-uuid"; })); }),
              Kind::dataCorrupted);
    // Dates are ISO 8601 text in UTC; seconds since 2001 as a number are refused.
    EXPECT_EQ(decodingFailure([&] { decodeValue(withRecord([](json::Value& r) { r["createdAt"] = 757382400; })); }),
              Kind::typeMismatch);
    // The text names a real instant, 2024-04-30T16:00:00Z, but an offset other than Z is not
    // accepted.
    EXPECT_EQ(decodingFailure([&] {
                  decodeValue(withRecord([](json::Value& r) { r["targetDate"] = "2024-05-01T00:00:00+08:00"; }));
              }),
              Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure([&] {
                  json::Value document = documentOf({plainRecord()});
                  // Settings map text to text, so a number as a value is refused.
                  document["settings"] = {{"theme", 1}};
                  decodeValue(document);
              }),
              Kind::typeMismatch);
    // Broken JSON is dataCorrupted, while sound JSON with an array at the top is a typeMismatch.
    EXPECT_EQ(decodingFailure([] { BackupCodec::decode("{\"version\": 2", TimeZone::utc()); }), Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure([] { BackupCodec::decode("[]", TimeZone::utc()); }), Kind::typeMismatch);
}

TEST(BackupCodecTests, DeeplyNestedDocumentsFailCleanly) {
    // A parser that calls itself for each level without a limit could run out of stack on this.
    const std::string brackets(1'000'000, '[');
    EXPECT_EQ(decodingFailure([&] { BackupCodec::decode(brackets, TimeZone::utc()); }),
              json::DecodingError::Kind::dataCorrupted);
    // All 600 brackets are closed and the key is one the reader ignores, so the depth alone causes
    // the refusal.
    const std::string nestedInAnUnknownKey = "{\"x\":" + std::string(600, '[') + std::string(600, ']') + "}";
    EXPECT_EQ(decodingFailure([&] { BackupCodec::decode(nestedInAnUnknownKey, TimeZone::utc()); }),
              json::DecodingError::Kind::dataCorrupted);
}

TEST(BackupCodecTests, MembersNoReaderKnowsAreSkippedHoweverLarge) {
    BackupFile file = fileOf({recordNamed("3B1F8E2A-6C4D-4F5E-9A8B-7C6D5E4F3A2B", "生日"),
                              recordNamed("8D2C1B0A-9E8F-4A7B-8C6D-5E4F3A2B1C0D", "纪念日")});
    file.settings = std::map<std::string, std::string>{{"theme", "paper"}};
    // The reference result comes from the same file without padding, so the comparison shows that
    // the padding changes nothing.
    const BackupFile expected = BackupCodec::decode(BackupCodec::encode(file), TimeZone::utc());

    // Millions of empty objects beside the document and inside a record, up to the size limit.
    std::string padding = "[{}";
    // Gives 4,000,001 empty objects in 12,000,004 bytes, so two copies still fit under the limit
    // of 33,554,432.
    for (std::size_t i = 0; i < 4'000'000; ++i) padding += ",{}";
    padding += "]";
    std::string text = BackupCodec::encode(file);
    // Goes in just before the closing brace of the document, which relies on the encoded text
    // ending with that brace.
    text.insert(text.size() - 1, ",\"zzPadding\":" + padding);
    text.insert(text.find("\"id\""), "\"aaPadding\":" + padding + ",");
    ASSERT_LE(text.size(), BackupCodec::maxBytes);
    const BackupFile decoded = BackupCodec::decode(text, TimeZone::utc());
    EXPECT_EQ(decoded.version, expected.version);
    EXPECT_EQ(decoded.exportedAt, expected.exportedAt);
    EXPECT_EQ(decoded.settings, expected.settings);
    ASSERT_EQ(decoded.events.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(decoded.events[index].toJson(), expected.events[index].toJson()) << index;
    }

    // Where a record is read, that many empty objects would cost far more than the document's
    // size; they are refused as corrupt instead of being built.
    json::Value document = documentOf({});
    std::string hostile = json::writeCompact(document);
    // The compact form has no blanks, so the eleven characters of the empty events member can be
    // found and replaced exactly. The result is about 12 MB, so the size limit is not what refuses
    // it.
    hostile.replace(hostile.find("\"events\":[]"), 11, "\"events\":" + padding);
    EXPECT_EQ(decodingFailure([&] { BackupCodec::decode(hostile, TimeZone::utc()); }),
              json::DecodingError::Kind::dataCorrupted);
}

TEST(BackupCodecTests, RefusesMoreThan32MiBBeforeParsing) {
    // 32 × 1024 × 1024 bytes.
    EXPECT_EQ(BackupCodec::maxBytes, 33'554'432u);
    // Not JSON at all, yet the size decides first.
    EXPECT_EQ(refusal([] { BackupCodec::decode(std::string(33'554'433, 'x'), TimeZone::utc()); }),
              "备份文件超过 32 MB");
    // Exactly the limit is read (and here fails as JSON).
    EXPECT_EQ(decodingFailure([] { BackupCodec::decode(std::string(33'554'432, 'x'), TimeZone::utc()); }),
              json::DecodingError::Kind::dataCorrupted);
}

TEST(BackupCodecTests, RefusesToWriteMoreThan32MiB) {
    // Settings are opaque text, so one padded value brings the document to any size.
    BackupFile file = fileOf({plainRecord()});
    file.settings = std::map<std::string, std::string>{{"pad", ""}};
    // Measured with an empty value, so the quotes and the key are already counted. Each x adds
    // exactly one byte, which makes maxBytes - base the padding that just fits.
    const std::size_t base = BackupCodec::encode(file).size();
    (*file.settings)["pad"] = std::string(BackupCodec::maxBytes - base, 'x');
    EXPECT_EQ(BackupCodec::encode(file).size(), BackupCodec::maxBytes);
    (*file.settings)["pad"].push_back('x');
    EXPECT_EQ(refusal([&] { BackupCodec::encode(file); }), "备份文件超过 32 MB，请分批导出");
}

TEST(BackupCodecTests, DatesWithoutISOTextFailTheEncoding) {
    BackupEvent record = plainRecord();
    // NaN is no point in time, so there is no date to write.
    record.createdAt = Date(std::nan(""));
    EXPECT_THROW(BackupCodec::encode(fileOf({record})), json::EncodingError);
    record = plainRecord();
    // Needs a five-digit year. A start date fails with an EncodingError, unlike the creation time
    // in the next test, which is refused with a message naming the day.
    record.startDate = utcDate(10000, 1, 1);
    EXPECT_THROW(BackupCodec::encode(fileOf({record})), json::EncodingError);
}

// A stored day may carry any creation time; an export must say which day it cannot write.
TEST(BackupCodecTests, ACreationTimeABackupCannotHoldNamesTheDay) {
    const struct {
        const char* name;
        Date createdAt;
        const char* message;
    } cases[] = {
        {"生日", utcDate(10000, 1, 1), "「生日」的创建时间不在公元 1 年至 9999 年之间，无法导出备份"},
        // Year 0 has text, but no backup holding it could be read again.
        {"纪念日", utcDate(0, 12, 31, 23, 59, 59), "「纪念日」的创建时间不在公元 1 年至 9999 年之间，无法导出备份"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event day(c.createdAt);
        day.setName(c.name);
        day.setTargetDate(utcDate(2024, 5, 1));
        const BackupEvent record(day, std::nullopt, false, 0);
        // The bad record comes second, after one that is itself called 「生日」. The second case
        // therefore shows that the message names the failing record and not the first one.
        EXPECT_EQ(refusal([&] { BackupCodec::encode(fileOf({plainRecord(), record})); }), c.message);
    }
}

TEST(BackupCodecTests, ReadsVersionsOneAndTwoOnly) {
    for (const std::int64_t version : std::vector<std::int64_t>{1, 2}) {
        json::Value document = documentOf({plainRecord()});
        document["version"] = version;
        EXPECT_EQ(decodeValue(document).version, version);
    }
    // The last value is the largest signed 64-bit number; it must reach the message without
    // overflow or rounding.
    for (const std::int64_t version : std::vector<std::int64_t>{0, 3, -1, 9223372036854775807}) {
        json::Value document = documentOf({plainRecord()});
        document["version"] = version;
        EXPECT_EQ(refusal([&] { decodeValue(document); }), "暂不支持备份版本 " + std::to_string(version));
    }
    // The version is judged before any record.
    BackupEvent broken = plainRecord();
    // An hour of 99 would be refused as well, so getting the version message proves the order of
    // the checks.
    broken.reminderHour = 99;
    json::Value document = documentOf({broken});
    document["version"] = 3;
    EXPECT_EQ(refusal([&] { decodeValue(document); }), "暂不支持备份版本 3");
}

TEST(BackupCodecTests, ReadsAtMost10000Records) {
    // All 10,000 records share one id, so decode also shows here that it keeps repeats; dropping
    // them is left to newEvents.
    std::vector<BackupEvent> records(10'000, plainRecord());
    EXPECT_EQ(BackupCodec::decode(BackupCodec::encode(fileOf(records)), TimeZone::utc()).events.size(), 10'000u);

    // The count is judged before any record is validated.
    BackupEvent broken = plainRecord();
    // A blank name is invalid, but the message expected below is the one about the count.
    broken.name = "   ";
    records.front() = broken;
    // This makes 10,001 records, one more than allowed.
    records.push_back(broken);
    EXPECT_EQ(refusal([&] { BackupCodec::decode(BackupCodec::encode(fileOf(records)), TimeZone::utc()); }),
              "单份备份最多包含 10,000 个日子");
}

TEST(BackupCodecTests, TheFirstFailingRecordFailsTheWholeDocument) {
    BackupEvent first = recordNamed("00000000-0000-4000-8000-000000000001", "甲");
    first.reminderHour = 24;
    BackupEvent second = recordNamed("00000000-0000-4000-8000-000000000002", "乙");
    second.reminderMinute = 60;
    // Encoding does not check the ranges, so hour 24 and minute 60 get into the bytes and it is
    // decode that refuses them. The valid record in front does not save the file, and 「甲」 is named
    // because it comes before 「乙」.
    const std::string bytes = BackupCodec::encode(fileOf({plainRecord(), first, second}));
    EXPECT_EQ(refusal([&] { BackupCodec::decode(bytes, TimeZone::utc()); }), "备份中的「甲」包含无效字段");
}

TEST(BackupCodecTests, DatesBeforeYearOneAreRefused) {
    json::Value document = documentOf({plainRecord()});
    document["events"][0]["dateTimeZoneID"] = "UTC";
    document["events"][0]["targetDate"] = "0000-06-01T00:00:00Z";
    // Year 0 gets the message that speaks of the limit in 2100. The first day of year 1, tried
    // next, is accepted.
    EXPECT_EQ(refusal([&] { decodeValue(document); }), "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）");
    document["events"][0]["targetDate"] = "0001-01-01T00:00:00Z";
    EXPECT_NO_THROW(decodeValue(document));
}

TEST(BackupCodecTests, NewEventsSkipsStoredIdsAndRepeatsInDocumentOrder) {
    const char* a = "AAAAAAAA-0000-4000-8000-000000000000";
    const char* b = "BBBBBBBB-0000-4000-8000-000000000000";
    const char* c = "CCCCCCCC-0000-4000-8000-000000000000";
    const BackupFile file =
        fileOf({recordNamed(a, "甲一"), recordNamed(b, "乙"), recordNamed(a, "甲二"), recordNamed(c, "丙")});
    // With c stored and a given twice, the result is a and b. The first of the two records with id
    // a wins, so its name is 甲一 and not 甲二.
    const std::vector<BackupEvent> records = BackupCodec::newEvents(file, {uuid(c)});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, uuid(a));
    EXPECT_EQ(records[0].name, "甲一");
    EXPECT_EQ(records[1].id, uuid(b));

    // Nothing new, or nothing in the file, gives an empty list and no error.
    EXPECT_EQ(BackupCodec::newEvents(file, {uuid(a), uuid(b), uuid(c)}).size(), 0u);
    EXPECT_EQ(BackupCodec::newEvents(fileOf({}), {}).size(), 0u);
}

}  // namespace
}  // namespace kelvo

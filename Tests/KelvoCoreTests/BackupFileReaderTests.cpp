/*
 * Checks the backup reader that works from parser events against the path that builds a JSON value
 * first. Seeded random documents go through both, and the results are compared as text: the
 * written form of the file, or the type and message of the exception. The direct reader may return
 * nothing, which leaves the document to the value path, so its result is compared only when there
 * is one. Further tests cover the size and record limits, unknown members and the order of
 * members.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "KelvoCore/Sync/BackupFileReader.hpp"
#include "NumberedID.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::numberedID;
using testing::utcDate;

// Backup documents, mostly sound, with every kind of fault a reader of values reports: members
// missing, null, of another type, given twice, out of range; containers in place of scalars; other
// shapes of the document; unknown members holding anything; broken and deeply nested text.
class RandomDocuments {
public:
    explicit RandomDocuments(unsigned seed) : random_(seed) {}

    // Draws from 0 to below - 1, both included. The argument must be at least 1, since number(0)
    // would ask the distribution for the range 0 to -1.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int perMille) { return number(1000) < perMille; }

    // Faults of the value are made before the dump and faults of the text after it, because a
    // value cannot hold a name twice or end halfway. Each is drawn separately, so one document can
    // carry several.
    std::string document() {
        json::Value file = json::Value::object();
        file["version"] = 1 + number(2);
        file["exportedAt"] = date();
        json::Value records = json::Value::array();
        for (int count = number(4); count > 0; --count) records.push_back(record());
        file["events"] = std::move(records);
        if (number(2) == 0) {
            json::Value settings = json::Value::object();
            for (int count = number(3); count > 0; --count) settings[pick({"theme", "appearance", "x"})] = "值";
            file["settings"] = std::move(settings);
        }
        if (chance(150)) file["unknown"] = odd();
        if (chance(400)) spoil(file);
        std::string text = file.dump();
        if (chance(60)) text = duplicated(text);
        if (chance(40)) text.resize(static_cast<std::size_t>(number(static_cast<int>(text.size()) + 1)));
        // Index 10 picks the literal's closing NUL, so a zero byte is among the eleven
        // replacements. An empty text is left out because number needs a range of at least 1.
        if (chance(40) && !text.empty()) text[static_cast<std::size_t>(number(static_cast<int>(text.size())))] = "{}[],:\"x0 "[number(11)];
        if (chance(10)) text = "{\"deep\":" + std::string(600, '[') + std::string(600, ']') + "," + text.substr(1);
        return text;
    }

private:
    const char* pick(std::initializer_list<const char*> choices) { return choices.begin()[number(static_cast<int>(choices.size()))]; }

    std::string date() {
        if (chance(20)) return "2024-01-15 08:30:00";
        // A drawn digit completes each fixed one, which keeps the parts two digits wide: draws of
        // 123, 4, 7 and 3 give 2024-05-17T03:30:00Z. Days stay within 10 to 18, so no month is too
        // short.
        return std::to_string(1901 + number(199)) + "-0" + std::to_string(1 + number(9)) + "-1" +
               std::to_string(number(9)) + "T0" + std::to_string(number(10)) + ":30:00Z";
    }

    // Several ranges run past what BackupEvent::validate accepts, such as hours up to 25, minutes
    // up to 60 and advance days from -10 to 389. Such records can parse well and fail only in
    // validation, where both paths must give the same message.
    json::Value record() {
        json::Value record = json::Value::object();
        record["id"] = chance(20) ? "not a uuid" : numberedID(number(50)).uuidString();
        record["name"] = "日子 " + std::to_string(number(100));
        record["calendarKind"] = pick({"solar", "lunar", "mars"});
        record["targetDate"] = date();
        if (number(2) == 0) record["lunarMonth"] = number(14);
        if (number(2) == 0) record["lunarDay"] = number(32);
        if (number(2) == 0) record["isLeapMonth"] = number(2) == 0;
        record["recurrence"] = pick({"none", "weekly", "monthly:fixedDay", "yearly", "lunarYearly", "solarTerm:qingming", "odd"});
        if (number(2) == 0) record["startDate"] = date();
        record["reminderEnabled"] = number(2) == 0;
        record["reminderHour"] = number(26);
        record["reminderMinute"] = number(61);
        record["reminderAdvanceDays"] = number(400) - 10;
        record["note"] = number(2) == 0 ? "" : "备注";
        record["displayUnit"] = pick({"day", "week", "month", "year", "hour"});
        record["displayStyle"] = pick({"text", "ring", "bar"});
        record["pinned"] = number(2) == 0;
        // Both branches are wrapped because a plain 0 next to 1.5 would become the double 0.0, and
        // the integer form would not come up here.
        record["sortOrder"] = number(2) == 0 ? json::Value(0) : json::Value(1.5);
        record["createdAt"] = date();
        if (number(2) == 0) record["iconBase64"] = "iVBORw0KGgo=";
        if (number(2) == 0) record["presetIcon"] = "gift";
        if (number(2) == 0) record["dateTimeZoneID"] = pick({"Asia/Shanghai", "UTC", "Mars/Olympus"});
        if (chance(100)) record["unknown"] = odd();
        return record;
    }

    // Any kind of value, some of them containers.
    json::Value odd() {
        // The numbers sit on type borders: the largest signed 64-bit value, the one after it that
        // needs an unsigned type, the largest unsigned one, and 3.0, which is whole but not an
        // integer. The last object reuses the names id and events, which must not be taken for
        // members of the level above.
        switch (number(11)) {
            case 0: return nullptr;
            case 1: return true;
            case 2: return -7;
            case 3: return std::numeric_limits<std::uint64_t>::max();
            case 4: return 9223372036854775807ull;
            case 5: return 9223372036854775808ull;
            case 6: return 3.0;
            case 7: return 2.5;
            case 8: return "text";
            case 9: return json::Value::array({1, json::Value::object({{"a", json::Value::array()}})});
            default: return json::Value::object({{"id", "x"}, {"events", json::Value::array()}});
        }
    }

    // One member of the document or of a record missing, null or replaced.
    void spoil(json::Value& file) {
        json::Value* target = &file;
        if (!file["events"].empty() && number(3) != 0) {
            target = &file["events"][static_cast<std::size_t>(number(static_cast<int>(file["events"].size())))];
        }
        // Replacing the whole document destroys the record that target may point to, so the method
        // has to return here.
        if (number(10) == 0) {
            file = number(2) == 0 ? json::Value::array({file}) : odd();
            return;
        }
        std::vector<std::string> keys;
        for (auto member = target->begin(); member != target->end(); ++member) keys.push_back(member.key());
        // Settings may be absent, and listing the name lets a faulty one be added. Erasing an
        // absent name does nothing.
        if (target == &file) keys.push_back("settings");
        const std::string key = keys[static_cast<std::size_t>(number(static_cast<int>(keys.size())))];
        if (number(3) == 0) {
            target->erase(key);
        } else {
            (*target)[key] = odd();
        }
    }

    // A member of a record or of the document written a second time.
    std::string duplicated(std::string text) {
        const std::string keys[] = {"\"name\":\"again\",", "\"version\":2,", "\"lunarDay\":null,", "\"theme\":\"a\","};
        // The search starts at a random place, so the brace found may open the document, a record
        // or another object. The new member goes in front, so an original of the same name comes
        // after it.
        const std::size_t at = text.find('{', static_cast<std::size_t>(number(static_cast<int>(text.size()))));
        if (at != std::string::npos) text.insert(at + 1, keys[number(4)]);
        return text;
    }

    std::mt19937 random_;
};

// What the codec read before it read from parser events.
BackupFile referenceDecode(std::string_view bytes, const TimeZone& zone) {
    BackupFile file = BackupFile::fromJson(json::parse(bytes, BackupFile::jsonShape(), 4 * BackupCodec::maxBytes));
    // The order of these checks matters: messages are compared word for word, so a document with
    // two faults must be refused for the same one by both paths.
    if (file.version != 1 && file.version != 2) {
        throw EventValidationError("暂不支持备份版本 " + std::to_string(file.version));
    }
    if (file.events.size() > BackupCodec::maxEvents) throw EventValidationError("单份备份最多包含 10,000 个日子");
    for (const BackupEvent& record : file.events) record.validate(zone);
    return file;
}

// Every field of the file as text; sort orders are not written, so they are listed apart.
std::string textOf(const BackupFile& file) {
    std::string text = file.prettyText();
    for (const BackupEvent& record : file.events) text += " " + std::to_string(record.sortOrder);
    return text;
}

template <typename Decode>
std::string outcome(Decode decode) {
    try {
        return textOf(decode());
    } catch (const std::exception& error) {
        return std::string("error ") + typeid(error).name() + ": " + error.what();
    }
}

TEST(BackupFileReaderTests, RandomDocumentsDecodeAndFailAsTheValueReaderDoes) {
    RandomDocuments documents(20240603);
    const TimeZone zone = testing::zone("Asia/Shanghai");
    int readDirectly = 0;
    int failed = 0;
    int mismatches = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string document = documents.document();
        const std::string expected = outcome([&] { return referenceDecode(document, zone); });
        if (outcome([&] { return BackupCodec::decode(document, zone); }) != expected && ++mismatches <= 5) {
            ADD_FAILURE() << document << "\nexpected " << expected;
        }
        if (expected.starts_with("error ")) ++failed;
        // Read directly only what the value reader reads.
        const auto direct = BackupFileReader::read(document, 4 * BackupCodec::maxBytes, BackupCodec::maxEvents);
        if (!direct) continue;
        ++readDirectly;
        // Version and record checks are left out, as the direct reader is compared before them. If
        // this path throws, its text cannot equal that of a file, so a reader that accepts too
        // much counts as a mismatch.
        const std::string built = outcome([&] {
            return BackupFile::fromJson(json::parse(document, BackupFile::jsonShape(), 4 * BackupCodec::maxBytes));
        });
        if (textOf(*direct) != built && ++mismatches <= 5) ADD_FAILURE() << document << "\nbuilt " << built;
    }
    EXPECT_EQ(mismatches, 0);
    // Both kinds of document come up often enough to be worth the time.
    EXPECT_GT(readDirectly, 1000);
    EXPECT_GT(failed, 1000);
}

TEST(BackupFileReaderTests, LeavesToTheValueReaderWhatWouldBuildBeyondTheLimitOrHoldTooManyRecords) {
    RandomDocuments documents(7);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string document = documents.document();
        if (!BackupFileReader::read(document, 4 * BackupCodec::maxBytes, BackupCodec::maxEvents)) continue;
        const auto builds = [&](std::size_t limit) {
            try {
                static_cast<void>(json::parse(document, BackupFile::jsonShape(), limit));
                return true;
            } catch (const json::DecodingError&) {
                return false;
            }
        };
        // The least limit within which the document builds, and the reader's answers on both sides.
        std::size_t low = 0;
        std::size_t high = 4 * document.size() + 4096;
        // Limits below low fail and high is taken to build, so the two meet at the least one. With
        // 6 as the answer and a start of 0 and 10, the trials are 5, 8, 7 and 6. This holds only
        // if a larger limit never fails where a smaller one works.
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (builds(middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        ++compared;
        EXPECT_TRUE(BackupFileReader::read(document, low, BackupCodec::maxEvents)) << document;
        // At 0 the subtraction would wrap to the largest size_t and lift the limit instead of
        // lowering it.
        if (low > 0) {
            EXPECT_FALSE(BackupFileReader::read(document, low - 1, BackupCodec::maxEvents)) << document;
        }
    }
    EXPECT_GT(compared, 100);
    const std::string three =
        BackupCodec::encode([] {
            BackupFile file;
            file.exportedAt = utcDate(2024, 6, 1);
            for (int number = 0; number < 3; ++number) {
                BackupEvent record;
                record.id = numberedID(number);
                record.targetDate = record.createdAt = utcDate(2024, 1, 1);
                file.events.push_back(record);
            }
            return file;
        }());
    // The record limit is inclusive: three records pass a limit of 3, while a limit of 2 gives an
    // empty result, not an exception.
    EXPECT_TRUE(BackupFileReader::read(three, BackupCodec::maxBytes, 3));
    EXPECT_FALSE(BackupFileReader::read(three, BackupCodec::maxBytes, 2));
}

TEST(BackupFileReaderTests, ReadsMembersNoReaderKnowsPastWhateverTheyHold) {
    BackupFile file;
    file.exportedAt = utcDate(2024, 6, 1);
    BackupEvent record;
    record.id = numberedID(1);
    record.targetDate = record.createdAt = utcDate(2024, 1, 1);
    file.events.push_back(record);
    json::Value value = json::parse(BackupCodec::encode(file));
    // The nested names version, events and id repeat known ones at other depths. Should the reader
    // lose count of its depth in there, the 9 or the extra event could reach the result.
    const json::Value nested = json::parse(R"([[1, {"version": 9, "events": [{}]}], {"id": [[]]}, "x"])");
    value["aUnknown"] = nested;
    value["events"][0]["aUnknown"] = nested;
    value["zUnknown"] = nested;
    const auto read = BackupFileReader::read(value.dump(), BackupCodec::maxBytes, BackupCodec::maxEvents);
    ASSERT_TRUE(read);
    EXPECT_EQ(textOf(*read), textOf(file));
}


// Other writers need not sort a record's members: every order reads as the sorted one, whichever
// member comes first and whatever follows the last in sorted order.
TEST(BackupFileReaderTests, ReadsARecordsMembersInAnyOrder) {
    BackupFile file;
    file.exportedAt = utcDate(2025, 1, 31);
    BackupEvent record;
    record.id = numberedID(1);
    record.name = "x";
    record.targetDate = record.createdAt = utcDate(2025, 5, 27);
    record.startDate = utcDate(2024, 1, 1);
    record.presetIcon = "gift";
    record.dateTimeZoneID = "Asia/Shanghai";
    file.events.push_back(record);
    const json::Value sorted = json::parse(BackupCodec::encode(file))["events"][0];
    std::vector<std::string> keys;
    for (auto member = sorted.begin(); member != sorted.end(); ++member) keys.push_back(member.key());
    ASSERT_EQ(keys.back(), "targetDate");

    // Puts the text together by hand so that the order asked for survives. The exportedAt written
    // here has to match that of file, because textOf compares it too.
    const auto documentWith = [&](const std::vector<std::string>& order) {
        std::string members;
        for (const std::string& key : order) {
            members += (members.empty() ? "\"" : ",\"") + key + "\":" + sorted[key].dump();
        }
        return R"({"version":2,"exportedAt":"2025-01-31T00:00:00Z","events":[{)" + members + "}]}";
    };
    // Starts with the reverse order and then adds each rotation. For the names a, b and c this
    // gives cba, abc, bca and cab, so each name comes first at least once.
    std::vector<std::vector<std::string>> orders{{keys.rbegin(), keys.rend()}};
    for (std::size_t first = 0; first < keys.size(); ++first) {
        std::vector<std::string> rotated = keys;
        std::rotate(rotated.begin(), rotated.begin() + static_cast<std::ptrdiff_t>(first), rotated.end());
        orders.push_back(std::move(rotated));
    }
    for (const auto& order : orders) {
        const std::string document = documentWith(order);
        const auto read = BackupFileReader::read(document, BackupCodec::maxBytes, BackupCodec::maxEvents);
        ASSERT_TRUE(read) << document;
        EXPECT_EQ(textOf(*read), textOf(file)) << document;
    }
}

}  // namespace
}  // namespace kelvo

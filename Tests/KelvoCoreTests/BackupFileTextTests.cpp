/*
 * Checks that the text a backup writes directly is, byte for byte, what the pretty JSON writer
 * makes of its value form. Random backups are written both ways, and where one way throws, the
 * other must throw the same type with the same message. The generated fields need not pass
 * validation, since writing alone is under test; rare bad dates and broken text bring up the
 * failures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>

#include "KelvoCore/Sync/BackupFile.hpp"
#include "NumberedID.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::numberedID;
using testing::utcDate;

class RandomBackups {
public:
    explicit RandomBackups(unsigned seed) : random_(seed) {}

    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int perMille) { return number(1000) < perMille; }

    // Plain text, escapes, control characters, "/", non-BMP characters; rarely not UTF-8.
    std::string text() {
        // The bytes 0x01 and 0x1F lie at the ends of the control range that JSON must escape, and
        // 0x7F lies outside it. The 0xC3 added below opens a two-byte character that never ends,
        // which makes the text invalid UTF-8.
        static const char* const pieces[] = {"日子", "a/b", "\"", "\\", "\n", "\t", "\x01", "\x1f", "\x7f",
                                             "\xF0\x9F\x8E\x82", "\u2028", "Kelvo", " "};
        std::string result;
        for (int count = number(5); count > 0; --count) result += pieces[number(std::size(pieces))];
        if (chance(3)) result += "\xC3";
        return result;
    }

    // Mostly ordinary instants; rarely year 0000, beyond 9999, or not finite.
    Date date() {
        if (chance(2)) return utcDate(0, 6, 1);
        if (chance(2)) return utcDate(10000, 1, 2);
        if (chance(2)) return Date(std::numeric_limits<double>::infinity());
        // Days stop at 28 so that each month has them. A quarter second is exact in binary, so the
        // fraction adds no rounding of its own.
        return utcDate(1900 + number(200), 1 + number(12), 1 + number(28), number(24)).addingTimeInterval(0.25);
    }

    template <typename T>
    std::optional<T> sometimes(T value) {
        return number(2) == 0 ? std::optional<T>(std::move(value)) : std::nullopt;
    }

    BackupFile file() {
        BackupFile file;
        file.version = number(3);
        file.exportedAt = date();
        for (int count = number(6); count > 0; --count) {
            BackupEvent record;
            record.id = numberedID(number(1000));
            record.name = text();
            record.calendarKind = text();
            record.targetDate = date();
            record.lunarMonth = sometimes<std::int64_t>(number(40) - 5);
            // Draws the lowest 64-bit value or one of the two after it. The lowest has no positive
            // counterpart, so a writer that negates before printing digits would overflow.
            record.lunarDay = sometimes<std::int64_t>(std::numeric_limits<std::int64_t>::min() + number(3));
            record.isLeapMonth = sometimes(number(2) == 0);
            record.recurrence = text();
            if (number(2) == 0) record.startDate = date();
            record.reminderEnabled = number(2) == 0;
            record.reminderHour = number(30) - 3;
            record.reminderMinute = number(70);
            record.reminderAdvanceDays = number(400);
            record.note = text();
            record.displayUnit = text();
            record.displayStyle = text();
            record.pinned = number(2) == 0;
            record.sortOrder = chance(5) ? std::nan("") : number(2000) / 7.0 - 100;
            record.createdAt = date();
            record.iconBase64 = sometimes(text());
            record.presetIcon = sometimes(text());
            record.dateTimeZoneID = sometimes(text());
            file.events.push_back(std::move(record));
        }
        // An empty map can come up as well as no map at all, and the two are different states.
        // Equal names overwrite each other.
        if (number(3) > 0) {
            std::map<std::string, std::string> settings;
            for (int count = number(4); count > 0; --count) settings[text()] = text();
            file.settings = std::move(settings);
        }
        return file;
    }

private:
    std::mt19937 random_;
};

// The text, or the type and message of what was thrown instead.
std::string outcome(const std::function<std::string()>& write) {
    try {
        // The prefix keeps a written text from being mistaken for a failure, both in the
        // comparison and in the count of failures.
        return "text " + write();
    } catch (const std::exception& error) {
        return std::string("error ") + typeid(error).name() + ": " + error.what();
    }
}

TEST(BackupFileTextTests, IsTheValueWrittenPrettyOrTheSameError) {
    RandomBackups random(2588);
    int failures = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const BackupFile file = random.file();
        const std::string expected = outcome([&] { return json::writePretty(file.toJson()); });
        ASSERT_EQ(outcome([&] { return file.prettyText(); }), expected) << "trial " << trial;
        if (expected.starts_with("error")) ++failures;
    }
    // Both texts and each kind of failure were reached.
    EXPECT_GT(failures, 100);
    EXPECT_LT(failures, 2900);
}

}  // namespace
}  // namespace kelvo

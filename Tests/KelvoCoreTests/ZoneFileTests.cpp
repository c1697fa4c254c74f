/*
 * Writes compiled zone files into a folder of its own, which TZDIR names as the system's, and
 * checks the offsets that TimeZone then reports. The folder object has to exist before a zone is
 * named, and each file is written before its zone is asked for. One test reads in child processes
 * to see a file replaced between two starts, and compares the result with the C library. The
 * others cover which names may reach a file, and the fallback to ICU when a file cannot be used.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unicode/timezone.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/TimeZoneOffsets.hpp"
#include "TestSupport.hpp"
#include "ZoneFileFixtures.hpp"

namespace kelvo {
namespace {

using testing::OwnZoneFolder;
using testing::SystemClock;
using testing::ZoneFile;
using testing::secondsOf;
using testing::utcDate;

// What a Kelvo started afresh answers: a child process names the zone for the first time, and
// reads at each instant its offset, the offset of its table and the hour of ICU's Chinese calendar.
std::vector<int> answersOfANewStart(const std::string& identifier, const std::vector<Date>& instants) {
    // The child writes its answers to ends[1] and the parent reads them from ends[0]. An empty
    // result stands for failure and cannot equal the expected list, which holds three numbers for
    // each instant.
    int ends[2];
    if (::pipe(ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::vector<int> answers;
        // For an unknown zone the child sends nothing, and the parent returns an empty list.
        if (const auto zone = TimeZone::named(identifier)) {
            for (const Date instant : instants) {
                answers.push_back(zone->secondsFromGMT(instant));
                // The table takes milliseconds and answers in milliseconds. A missing offset
                // becomes INT_MIN / 1000 = -2147483, which no expected offset equals; -1 does the
                // same for the hour below.
                answers.push_back(zone->offsets().offsetAt(instant.timeIntervalSince1970() * 1000.0).value_or(INT_MIN) / 1000);
                answers.push_back(DateEngine::chineseCalendar(*zone).components(instant).hour.value_or(-1));
            }
        }
        // The child leaves through _exit so that it neither runs the rest of the test program nor
        // flushes output buffers copied from the parent.
        const auto size = static_cast<ssize_t>(answers.size() * sizeof(int));
        ::_exit(::write(ends[1], answers.data(), answers.size() * sizeof(int)) == size ? 0 : 1);
    }
    ::close(ends[1]);
    std::vector<int> answers(instants.size() * 3);
    // One read is enough for these sizes: 11 instants make 33 integers, 132 bytes, which a pipe
    // takes in one piece.
    const ssize_t read = ::read(ends[0], answers.data(), answers.size() * sizeof(int));
    ::close(ends[0]);
    // Collects the finished child, so that no zombie process is left.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Cuts the list to what really arrived; an error or an early end leaves it empty.
    answers.resize(read > 0 ? static_cast<std::size_t>(read) / sizeof(int) : 0);
    return answers;
}

// The answers a new start should give for zones with these offsets, in hours, at the instants.
std::vector<int> expectedAnswers(const std::vector<Date>& instants, const std::vector<double>& hours) {
    // The order has to match the child's: the zone's offset, the table's offset, the local hour.
    std::vector<int> answers;
    for (std::size_t index = 0; index < instants.size(); ++index) {
        const int offset = static_cast<int>(hours[index] * 3600);
        const long long local = static_cast<long long>(instants[index].timeIntervalSince1970()) + offset;
        // The remainder is negative before 1970, hence the added day. For 12:00 UTC on 1 January
        // 1940 at +2.5 hours it is -34200; adding 86400 gives 52200, which is hour 14.
        answers.insert(answers.end(), {offset, offset, static_cast<int>((local % 86400 + 86400) % 86400 / 3600)});
    }
    return answers;
}

TEST(ZoneFileTests, AnUpdatedZoneFileChangesTheRulesAtTheNextStart) {
    const OwnZoneFolder folder;
    const std::string identifier = "Elsewhere/Made_Up";
    // Local mean time, 9000 seconds or two and a half hours. As type 0 it holds before the first
    // transition, and the transitions name the other types by their index.
    const ZoneFile::Type local{9000, false, "LMT"};
    const ZoneFile::Type standard{3 * 3600, false, "+03"};
    const ZoneFile::Type summer{4 * 3600, true, "+04"};
    // Until now the zone keeps +03 all year.
    const ZoneFile before{{local, standard}, {{utcDate(1950, 1, 1), 1}}, "<+03>-3"};
    // The update: summer time from next year on, its first start written out, the rest by rule.
    const ZoneFile after{{local, standard, summer},
                         {{utcDate(1950, 1, 1), 1}, {utcDate(2031, 3, 30, 1), 2}},
                         "<+03>-3<+04>,M3.5.0/4,M10.5.0/5"};

    // Each change is taken one second before and at the moment itself, or at the moment alone. The
    // footer puts the start at 04:00 in +03 and the end at 05:00 in +04, both 01:00 UTC. The
    // instants from October 2031 on lie after the last written start, so they test the footer's
    // rule.
    const std::vector<Date> instants = {
        utcDate(1940, 1, 1, 12),   utcDate(2030, 7, 1, 12),      utcDate(2031, 3, 30, 0, 59, 59),
        utcDate(2031, 3, 30, 1),   utcDate(2031, 7, 1, 12),      utcDate(2031, 10, 26, 0, 59, 59),
        utcDate(2031, 10, 26, 1),  utcDate(2032, 3, 28, 0, 59, 59), utcDate(2032, 3, 28, 1),
        utcDate(2032, 7, 1, 12),   utcDate(2032, 10, 31, 1),
    };
    const std::vector<double> hoursBefore(instants.size(), 3);
    const std::vector<double> hoursAfter = {3, 3, 3, 4, 4, 4, 3, 3, 4, 4, 3};
    // The first instant, in 1940, precedes the transition of 1950 that both files share, so it
    // reads +2:30 before and after the update.
    auto withLocalMeanTime = [](std::vector<double> hours) {
        hours.front() = 2.5;
        return hours;
    };

    // This process does not name the zone itself: a fork copies its memory, and anything already
    // read about the zone would go along into the child.
    folder.write(identifier, before.bytes());
    EXPECT_EQ(answersOfANewStart(identifier, instants), expectedAnswers(instants, withLocalMeanTime(hoursBefore)));
    folder.write(identifier, after.bytes());
    EXPECT_EQ(answersOfANewStart(identifier, instants), expectedAnswers(instants, withLocalMeanTime(hoursAfter)));

    // The C library reads the updated file the same way.
    const SystemClock clock(identifier);
    for (std::size_t index = 0; index < instants.size(); ++index) {
        // An instant the C library could not convert gives an empty optional, which equals no
        // number.
        EXPECT_EQ(clock.offsetAt(secondsOf(instants[index])), withLocalMeanTime(hoursAfter)[index] * 3600) << index;
    }
}

TEST(ZoneFileTests, OnlyFilesInsideTheFolderAreRead) {
    const OwnZoneFolder folder;
    const testing::TemporaryFolder elsewhere;
    // A single type without transitions. The footer's sign is the POSIX one, hours to add to reach
    // UTC, so "-5" means UTC+5.
    const std::string zone = ZoneFile{{{5 * 3600, false, "+05"}}, {}, "<+05>-5"}.bytes();
    folder.write("Inside/Zone", zone);
    std::filesystem::create_symlink(folder.path() / "Inside/Zone", folder.path() / "Inside/Link");
    // A relative link is resolved from the folder that holds it, so "../Inside/Zone" starts at
    // Inside.
    std::filesystem::create_symlink("../Inside/Zone", folder.path() / "Inside/Relative_Link");
    std::ofstream(elsewhere.file("Zone"), std::ios::binary) << zone;
    // The file outside is a valid zone, so a refusal can come from its place and not from its
    // bytes.
    std::filesystem::create_symlink(elsewhere.file("Zone"), folder.path() / "Inside/Outside");
    std::filesystem::create_directories(folder.path() / "Folder");

    for (const char* inside : {"Inside/Zone", "Inside/Link", "Inside/Relative_Link"}) {
        const auto named = TimeZone::named(inside);
        ASSERT_TRUE(named.has_value()) << inside;
        EXPECT_EQ(named->secondsFromGMT(utcDate(2024, 1, 1)), 5 * 3600) << inside;
    }
    const std::string outside = elsewhere.file("Zone").string();
    // Some of these spellings would lead the file system to the valid file, such as
    // "Inside/../Inside/Zone". They are refused as names, and a plain folder is refused as well.
    for (const std::string& refused : std::vector<std::string>{"Inside/Outside", outside, "Inside/../Inside/Zone",
                                                               "./Inside/Zone", "Inside//Zone", "Inside/Zone/",
                                                               "/Inside/Zone", "Folder", "Inside/Zo ne"}) {
        EXPECT_FALSE(TimeZone::named(refused).has_value()) << refused;
    }
}

// ICU's own offset, the one Kelvo had before it read the system's files.
int icuOffset(const char* identifier, Date date) {
    // ICU hands over ownership of the zone. The false below says that the time is UTC, and both
    // parts of the offset come in milliseconds.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(identifier));
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, daylight, status);
    return (raw + daylight) / 1000;
}

// The bad files are, in order: text without a header, a file cut inside its abbreviations, a
// footer naming summer time without its dates, a transition to type 1 where only type 0 exists,
// and leap seconds. The cut takes 10 bytes, while the footer with its line breaks has 9.
TEST(ZoneFileTests, ZoneFilesThatCannotBeReadLeaveTheZoneToICU) {
    const OwnZoneFolder folder;
    const std::string valid = ZoneFile{{{5 * 3600, false, "+05"}}, {}, "<+05>-5"}.bytes();
    const struct {
        const char* identifier;
        std::string bytes;
        // The readable case shows that this folder is really consulted; without it the fallbacks
        // would prove little.
        bool isRead;
    } cases[] = {
        {"Elsewhere/Readable", valid, true},
        // Names ICU keeps for Java's sake, which the system does not have.
        {"JST", "not a zone file", false},
        {"IST", valid.substr(0, valid.size() - 10), false},
        {"CTT", ZoneFile{{{5 * 3600, false, "+05"}}, {}, "<+05>-5<+06>"}.bytes(), false},
        {"AET", ZoneFile{{{5 * 3600, false, "+05"}}, {{utcDate(1950, 1, 1), 1}}, "<+05>-5"}.bytes(), false},
        {"BST", ZoneFile{{{5 * 3600, false, "+05"}}, {}, "<+05>-5", 2}.bytes(), false},
    };
    const Date date = utcDate(2024, 1, 1);
    for (const auto& test : cases) {
        folder.write(test.identifier, test.bytes);
        const auto zone = TimeZone::named(test.identifier);
        ASSERT_TRUE(zone.has_value()) << test.identifier;
        // The fallback is compared with ICU's live answer, so an update of its data does not break
        // the test.
        EXPECT_EQ(zone->secondsFromGMT(date), test.isRead ? 5 * 3600 : icuOffset(test.identifier, date))
            << test.identifier;
    }
}

}  // namespace
}  // namespace kelvo

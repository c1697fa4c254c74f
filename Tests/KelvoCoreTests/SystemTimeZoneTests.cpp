/*
 * Compares Kelvo's time zones with two independent references, using the zone files installed on
 * the machine. The first test samples each zone from 1900 to 2100 against the C library's clock
 * and bisects to the exact second of a change. The second puts the shared zone beside the ICU
 * rule-based zone it holds and asks both the same questions around each transition. Both get their
 * names from zoneNames() and are skipped when the folder does not exist. Differences are collected
 * and reported per zone, so one bad zone does not hide the next.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/rbtz.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include "KelvoCore/Support/SharedRulesTimeZone.hpp"
#include "KelvoCore/Support/SystemZoneFolder.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/TimeZoneOffsets.hpp"
#include "TestSupport.hpp"
#include "ZoneFileFixtures.hpp"

namespace kelvo {
namespace {

using testing::SystemClock;
using testing::secondsOf;
using testing::utcDate;

// Every compiled zone of the folder by its name, links included; the posix/ and right/ copies,
// and anything that is not a zone file, left out.
std::vector<std::string> zoneNames(const std::filesystem::path& folder) {
    // The folder must exist, because canonical() throws otherwise; both tests check that before
    // calling.
    std::vector<std::string> names;
    // The root is resolved because the targets below are resolved too. If the folder were itself a
    // link, an unresolved root would make its own files seem to lie outside it.
    const std::filesystem::path root = std::filesystem::canonical(folder);
    for (auto entry = std::filesystem::recursive_directory_iterator(root);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().lexically_relative(root).string();
        if (entry->is_directory()) {
            // Must run before the iterator advances, since that is when it would descend. The name
            // is relative to the root, so only the top-level folders of these names are left out.
            if (name == "posix" || name == "right") entry.disable_recursion_pending();
            continue;
        }
        // With an error code, a dangling link is skipped instead of ending the walk with an
        // exception. A target whose relative path starts with ".." lies outside the folder and is
        // skipped as well.
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(entry->path(), error);
        if (error || target.lexically_relative(root).string().starts_with("..")) continue;
        // Zeroed first, so a file that cannot be read or has fewer than four bytes does not match
        // the "TZif" signature of compiled zone files.
        char magic[4] = {};
        std::ifstream(target, std::ios::binary).read(magic, sizeof magic);
        if (std::string_view(magic, sizeof magic) == "TZif") names.push_back(name);
    }
    return names;
}

// One instant, in seconds since 1970, with both offsets from UTC in seconds.
struct Disagreement {
    std::time_t at;
    long system;
    long kelvo;
};

// Where Kelvo's offset (its ICU zone, and its table where that reaches) differs from the system's.
void compareAt(const TimeZone& zone, const SystemClock& clock, std::time_t at, std::vector<Disagreement>& found) {
    const std::optional<long> system = clock.offsetAt(at);
    if (!system) return;  // beyond what the C library handles
    const int kelvo = zone.secondsFromGMT(Date::fromSecondsSince1970(static_cast<double>(at)));
    // The table works in milliseconds both ways, hence the factor on the instant and the division
    // of the answer. No value means the table does not reach this instant, and then the ICU zone
    // alone is compared.
    const std::optional<std::int32_t> table = zone.offsets().offsetAt(static_cast<double>(at) * 1000.0);
    if (kelvo != *system) found.push_back({at, *system, kelvo});
    // Zone and table are judged separately, so one instant can add two entries and the reported
    // count can exceed the number of instants.
    if (table && *table / 1000 != *system) found.push_back({at, *system, *table / 1000});
}

TEST(SystemTimeZoneTests, EveryZoneOfTheSystemHasTheSystemsOffsetsFrom1900To2100) {
    const std::filesystem::path folder = SystemZoneFolder::path();
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no zone files at " << folder;
    const std::vector<std::string> names = zoneNames(folder);
    // Guards against an empty pass: with hardly any names found, the loop below would succeed
    // without having compared much.
    ASSERT_GT(names.size(), 300u);

    const std::time_t first = secondsOf(utcDate(1900, 1, 1));
    const std::time_t last = secondsOf(utcDate(2100, 12, 31));
    // Ten days and a little: samples fall at every hour of the day over the years.
    const std::time_t step = 10 * 86400 + 4380;
    std::size_t zonesWithDisagreements = 0;
    for (const std::string& name : names) {
        const auto zone = TimeZone::named(name);
        ASSERT_TRUE(zone.has_value()) << name;
        const SystemClock clock(name);
        std::vector<Disagreement> found;
        // Stops when a whole step no longer fits, so the upper end of each interval also stays
        // within the range.
        for (std::time_t at = first; at + step <= last; at += step) {
            compareAt(*zone, clock, at, found);
            // Between two samples whose offsets differ, the second the clock changed and the one
            // before it, found by bisection.
            std::time_t before = at;
            std::time_t after = at + step;
            // Equal offsets at both ends leave no change to search for. The same holds when the C
            // library gives no answer at either end.
            if (clock.offsetAt(before) == clock.offsetAt(after)) continue;
            // The offset at before stays that of the interval's start, and after keeps a different
            // one. Halving 868380 seconds down to 1 takes about twenty rounds.
            while (after - before > 1) {
                // The conditional below selects the variable that takes the midpoint: before moves
                // up while the offset is still the old one, otherwise after moves down.
                const std::time_t middle = before + (after - before) / 2;
                (clock.offsetAt(middle) == clock.offsetAt(before) ? before : after) = middle;
            }
            compareAt(*zone, clock, before, found);
            compareAt(*zone, clock, after, found);
        }
        if (found.empty()) continue;
        ++zonesWithDisagreements;
        std::ostringstream examples;
        // Three examples are enough to locate a fault; the full count stands in front of them.
        for (std::size_t index = 0; index < found.size() && index < 3; ++index) {
            examples << " at " << found[index].at << ": system " << found[index].system << ", Kelvo "
                     << found[index].kelvo << ";";
        }
        ADD_FAILURE() << name << ": " << found.size() << " disagreements," << examples.str();
    }
    EXPECT_EQ(zonesWithDisagreements, 0u);
}

// The table of the shared zone answers every instant, wall time and neighbouring transition as
// ICU's rule-based zone it was made from, around every transition, for each reading of skipped
// and repeated wall times.
TEST(SystemTimeZoneTests, SharedZonesAnswerAsTheirRuleBasedZone) {
    const std::filesystem::path folder = SystemZoneFolder::path();
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no zone files at " << folder;
    // ICU's two ways to read a wall time that a clock change skips or repeats. The loops below
    // combine them into four readings per probe.
    constexpr UTimeZoneLocalOption readings[] = {UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER};
    const double end = utcDate(2100, 12, 31).timeIntervalSince1970() * 1000.0;
    // Standard offset and daylight saving are compared separately, so the same total split
    // differently counts as a difference.
    const auto sameOffsets = [](const icu::TimeZoneRule* a, const icu::TimeZoneRule* b) {
        return a->getRawOffset() == b->getRawOffset() && a->getDSTSavings() == b->getDSTSavings();
    };
    // When neither side found a transition they agree, and the transition objects are not read
    // because nothing filled them.
    const auto sameTransition = [&](bool found, const icu::TimeZoneTransition& expected, bool answered,
                                    const icu::TimeZoneTransition& actual) {
        if (found != answered) return false;
        return !found || (expected.getTime() == actual.getTime() && sameOffsets(expected.getFrom(), actual.getFrom()) &&
                          sameOffsets(expected.getTo(), actual.getTo()));
    };
    for (const std::string& name : zoneNames(folder)) {
        const auto zone = TimeZone::named(name);
        ASSERT_TRUE(zone.has_value()) << name;
        // A system zone has to be backed by the shared kind; the cast gives null for another one,
        // and the test stops there.
        const auto* shared = dynamic_cast<const SharedRulesTimeZone*>(&zone->icuZone());
        ASSERT_NE(shared, nullptr) << name;
        // getOffset() is asked of the clone below, so a copy must answer like the zone it came
        // from. The caller owns the clone.
        const std::unique_ptr<icu::TimeZone> copy(shared->clone());
        const icu::RuleBasedTimeZone& rules = shared->rules();
        // Each transition, the instants beside it and the wall times where it begins and ends.
        std::vector<double> transitions;
        std::vector<double> probes;
        icu::TimeZoneTransition transition;
        // Starts about three million years before 1970, in milliseconds. The search excludes its
        // base, so passing the last transition found moves on to the next one and the loop cannot
        // stand still.
        for (double base = -1e17; rules.getNextTransition(base, false, transition) && transition.getTime() < end;
             base = transition.getTime()) {
            const double at = transition.getTime();
            const double before = transition.getFrom()->getRawOffset() + transition.getFrom()->getDSTSavings();
            const double after = transition.getTo()->getRawOffset() + transition.getTo()->getDSTSavings();
            transitions.push_back(at);
            // For a change from offset 0 to +3600000 the wall-clock edges are at + 0 and at +
            // 3600000, and the midpoint at + 1800000 falls in the skipped hour. With one
            // millisecond on either side, this makes twelve probes per transition.
            for (const double edge : {at, at + before, at + after, at + (before + after) / 2}) {
                probes.insert(probes.end(), {edge - 1, edge, edge + 1});
            }
        }
        std::size_t differences = 0;
        for (const double instant : transitions) {
            // Asked exactly at a transition, the inclusive search returns that one and the
            // exclusive search its neighbour, so both are tried in both directions.
            for (const UBool inclusive : {false, true}) {
                icu::TimeZoneTransition expected;
                icu::TimeZoneTransition actual;
                bool found = rules.getNextTransition(instant, inclusive, expected);
                // actual is passed by reference, so the comparison sees what the call in the same
                // argument list stored in it. The negated result adds 0 or 1.
                differences += !sameTransition(found, expected, shared->getNextTransition(instant, inclusive, actual), actual);
                found = rules.getPreviousTransition(instant, inclusive, expected);
                differences +=
                    !sameTransition(found, expected, shared->getPreviousTransition(instant, inclusive, actual), actual);
            }
        }
        for (const double probe : probes) {
            // The same number is read first as an instant in UTC and then as a wall time.
            for (const UBool local : {false, true}) {
                std::int32_t expected[2] = {};
                std::int32_t actual[2] = {};
                UErrorCode status = U_ZERO_ERROR;
                rules.getOffset(probe, local, expected[0], expected[1], status);
                copy->getOffset(probe, local, actual[0], actual[1], status);
                differences += expected[0] != actual[0] || expected[1] != actual[1];
            }
            for (const UTimeZoneLocalOption skipped : readings) {
                for (const UTimeZoneLocalOption repeated : readings) {
                    std::int32_t expected[2] = {};
                    std::int32_t actual[2] = {};
                    UErrorCode status = U_ZERO_ERROR;
                    rules.getOffsetFromLocal(probe, skipped, repeated, expected[0], expected[1], status);
                    shared->getOffsetFromLocal(probe, skipped, repeated, actual[0], actual[1], status);
                    differences += expected[0] != actual[0] || expected[1] != actual[1];
                }
            }
        }
        // Counting instead of checking each probe gives one message per zone.
        EXPECT_EQ(differences, 0u) << name << " of " << probes.size() << " probes";
    }
}

}  // namespace
}  // namespace kelvo

/*
 * Checks that a CountdownMap built from a list of entries keeps the first countdown of each id, in
 * the order given, and finds every kept id. Entries are written as number pairs, turned into ids
 * and countdowns for the map, and read back into pairs for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Engine/CountdownMap.hpp"

namespace kelvo {
namespace {

using testing::numberedID;

CountdownResult countdownOf(int signedDays) {
    // The text is made from the day count as well, so two entries with different days differ in
    // more than one member when maps are compared.
    return CountdownResult{signedDays < 0, std::to_string(signedDays), "天", signedDays};
}

// (id number, signed days) in the order the entries are given.
using Entries = std::vector<std::pair<int, int>>;

std::vector<CountdownMap::value_type> entriesOf(const Entries& entries) {
    std::vector<CountdownMap::value_type> result;
    for (const auto& [number, days] : entries) result.emplace_back(numberedID(number), countdownOf(days));
    return result;
}

// A numbered id ends in its number's decimal digits.
Entries contentOf(const CountdownMap& map) {
    Entries content;
    // The last group of a UUID string starts at character 24 and has twelve digits; stoi reads
    // them in base 10 and skips the leading zeros.
    for (const auto& [id, countdown] : map) content.emplace_back(std::stoi(id.uuidString().substr(24)), countdown.signedDays);
    return content;
}

TEST(CountdownMapTests, MadeFromEntriesKeepsTheFirstOfEachIdInOrderAndFindsThemAll) {
    Entries many;
    for (int number = 1; number <= 3000; ++number) many.emplace_back(number, number % 400 - 200);
    Entries manyWithRepeats = many;
    // Every seventh id comes again after all 3000 with 9999 days. The first entries range from
    // -200 to 199, so a repeat that replaced one would show.
    for (int number = 1; number <= 3000; number += 7) manyWithRepeats.emplace_back(number, 9999);

    const struct {
        const char* name;
        Entries given;
        Entries kept;
    } cases[] = {
        {"none", {}, {}},
        {"one", {{4, 0}}, {{4, 0}}},
        {"repeated ids keep the first countdown", {{1, 5}, {2, -3}, {1, 8}, {3, 0}, {2, 1}, {1, 2}},
         {{1, 5}, {2, -3}, {3, 0}}},
        {"every entry the same id", {{7, 1}, {7, 2}, {7, 3}}, {{7, 1}}},
        {"more than fill the smallest table", many, many},
        {"late repeats of many ids", manyWithRepeats, many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CountdownMap map(entriesOf(c.given));
        EXPECT_EQ(contentOf(map), c.kept);
        // The same as adding one by one, and every kept id is found with its countdown.
        CountdownMap added;
        // Moving from the entries is fine, as the list is a temporary made for this loop. Adding
        // an id that is already there must leave its first countdown in place.
        for (auto& [id, countdown] : entriesOf(c.given)) added.emplace(id, std::move(countdown));
        EXPECT_EQ(map, added);
        for (const auto& [number, days] : c.kept) EXPECT_EQ(map.at(numberedID(number)).signedDays, days);
        // The ids in the cases end at 3000, so 4999 is absent from all of them, the empty map
        // included.
        EXPECT_FALSE(map.contains(numberedID(4999)));
    }
}

}  // namespace
}  // namespace kelvo

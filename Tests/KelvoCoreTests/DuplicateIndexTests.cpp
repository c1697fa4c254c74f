/*
 * Tests an index of duplicate days against the plain detector on random data. One index lives
 * through eighty small edits of a list, and after each edit its groups must equal those the
 * detector finds in fresh copies of the same days. Anything the index carries from one call to the
 * next therefore has to follow the list and the zone. Both answers are turned into text before
 * they are compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KelvoCore/Sync/DuplicateDetector.hpp"
#include "KelvoCore/Sync/DuplicateIndex.hpp"
#include "DayFixtures.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

// Keeps the order of groups and of days in them, so a different order counts as a difference. The
// name stands beside the id because a renamed day keeps its id: a group still holding the old
// object shows up only by its name.
std::vector<std::vector<std::string>> summary(const std::vector<std::vector<Event>>& groups) {
    std::vector<std::vector<std::string>> result;
    for (const auto& group : groups) {
        result.emplace_back();
        for (const Event& day : group) result.back().push_back(day.id().uuidString() + " " + day.name());
    }
    return result;
}

// Random lists of days that change a few at a time as a store's do: new days, renamed days (some
// in another normal form), moved dates, days gone, replaced objects with equal content, equal
// creation times and another zone; the index must always answer what the detector answers.
TEST(DuplicateIndexTests, AlwaysGroupsAsTheDetectorDoesOnTheSameDays) {
    const char* const names[] = {"生日", "生日 ", "Café", "Cafe\xCC\x81", "纪念日"};
    const TimeZone zones[] = {TimeZone::utc(), *TimeZone::named("Asia/Shanghai")};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // The numbers of mt19937 are fixed by the standard for a seed, while a standard
        // distribution may differ between libraries. The count must be above zero. The ids come
        // from UUID::random() and do not depend on the seed.
        const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
        const auto makeDay = [&] {
            // Five names, two target dates and three creation days for about a dozen days make
            // shared names and equal creation times frequent.
            Event day = testing::plainDay(UUID::random(), names[pick(5)], utcDate(2024, 10, 1 + pick(2), pick(24)),
                                          Recurrence::yearly, utcDate(2024, 1, 1 + pick(3)));
            return std::make_shared<const Event>(std::move(day));
        };
        std::vector<EventReference> days;
        for (int index = 0; index < 12; ++index) days.push_back(makeDay());
        DuplicateIndex index;
        const TimeZone* zone = &zones[0];

        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(days.size())));
            switch (pick(7)) {
            case 0:
                days.insert(days.begin() + static_cast<std::ptrdiff_t>(at), makeDay());
                break;
            case 1:
                // At least two days stay in the list, as pick(0) above would divide by zero.
                if (days.size() > 2) days.erase(days.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 2: {
                // Events are shared as const, so an edit changes a copy and puts a new object in
                // the old one's place.
                Event renamed = *days[at];
                renamed.setName(names[pick(5)]);
                days[at] = std::make_shared<const Event>(std::move(renamed));
                break;
            }
            case 3: {
                Event moved = *days[at];
                moved.setTargetDate(utcDate(2024, 10, 1 + pick(2), pick(24)));
                days[at] = std::make_shared<const Event>(std::move(moved));
                break;
            }
            case 4:
                // The address changes but the content does not, so the groups must stay as they
                // were.
                days[at] = std::make_shared<const Event>(*days[at]);
                break;
            case 5:
                zone = &zones[pick(2)];
                break;
            default:
                break;
            }
            std::vector<Event> copies;
            for (const EventReference& day : days) copies.push_back(*day);
            ASSERT_EQ(summary(index.groups(days, *zone)), summary(DuplicateDetector::groups(copies, *zone)));
        }
    }
}

}  // namespace
}  // namespace kelvo

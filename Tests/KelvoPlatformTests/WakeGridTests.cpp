#include <gtest/gtest.h>

#include "KelvoPlatform/WakeGrid.hpp"

namespace kelvo {
namespace {

using std::chrono::milliseconds;

// Waits of services started at different moments must end on shared grid points, and a repeating
// wait re-armed when it fires (a little late) must stay on its point rather than slip a step.
TEST(WakeGrid, LongWaitsEndOnSharedGridPoints) {
    struct Case {
        const char* name;
        milliseconds now;
        milliseconds delay;
        milliseconds endsAt;
    };
    const std::vector<Case> cases{
        {"a short wait is kept", milliseconds(12'345), milliseconds(29'999), milliseconds(42'344)},
        {"a minute from a grid point", milliseconds(60'000), milliseconds(60'000), milliseconds(120'000)},
        {"re-armed just after firing", milliseconds(60'040), milliseconds(60'000), milliseconds(120'000)},
        {"re-armed late, within the slack", milliseconds(60'900), milliseconds(60'000), milliseconds(120'000)},
        {"re-armed later than the slack", milliseconds(61'200), milliseconds(60'000), milliseconds(150'000)},
        {"started early in a step", milliseconds(10'000), milliseconds(60'000), milliseconds(90'000)},
        {"started late in the same step", milliseconds(25'000), milliseconds(60'000), milliseconds(90'000)},
        {"an hour", milliseconds(1'500), milliseconds(3'600'000), milliseconds(3'630'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.now + WakeGrid::alignedWait(c.now, c.delay), c.endsAt);
    }
}

TEST(WakeGrid, ARepeatingBeatStartsOnTheNextGridPoint) {
    EXPECT_EQ(WakeGrid::untilNextPoint(milliseconds(60'000)), milliseconds(30'000));
    EXPECT_EQ(WakeGrid::untilNextPoint(milliseconds(61'000)), milliseconds(29'000));
    EXPECT_EQ(WakeGrid::untilNextPoint(milliseconds(89'999)), milliseconds(1));
}

}  // namespace
}  // namespace kelvo

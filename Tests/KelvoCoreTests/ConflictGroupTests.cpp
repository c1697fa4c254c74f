/*
 * Checks how ConflictGroup pairs parallel lists of tips, revision ids, device ids and creation
 * dates into candidates, and how its accessors split the candidates back into lists. Entries at
 * the same index belong together: a candidate needs both a tip and a revision id, while a short
 * device or date list is filled up with defaults. The ids and payloads differ from one another, so
 * a shifted pairing shows in the comparisons.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::plainPayload;
using testing::utcDate;
using testing::uuid;

using Change = std::function<void(EventSyncPayload&)>;

const UUID dayID = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID first = uuid("10000000-0000-4000-8000-000000000001");
const UUID second = uuid("20000000-0000-4000-8000-000000000002");
const UUID third = uuid("30000000-0000-4000-8000-000000000003");

EventSyncPayload changed(const Change& change) {
    EventSyncPayload payload = plainPayload();
    change(payload);
    return payload;
}

TEST(ConflictGroupTests, ParallelListsMakeOneCandidatePerTipAndRevisionID) {
    const std::vector<EventSyncPayload> tips{plainPayload(), changed([](auto& p) { p.name = "二"; }),
                                             changed([](auto& p) { p.name = "三"; })};
    // Three tips meet two revision ids, so the third tip is dropped. The second candidate has no
    // device id and neither has a date: they get "" and 1 January of year 1.
    const ConflictGroup group(dayID, tips, {first, second}, {"computer-1"}, {});
    ASSERT_EQ(group.candidates.size(), 2u);
    EXPECT_EQ(group.eventID, dayID);
    EXPECT_EQ(group.tips(), (std::vector<EventSyncPayload>{tips[0], tips[1]}));
    EXPECT_EQ(group.tipRevisionIDs(), (std::vector<UUID>{first, second}));
    EXPECT_EQ(group.deviceIDs(), (std::vector<std::string>{"computer-1", ""}));
    EXPECT_EQ(group.createdAts(), (std::vector<Date>{utcDate(1, 1, 1), utcDate(1, 1, 1)}));

    const ConflictGroup fewerTips(dayID, {tips[0]}, {first, second, third}, {"a", "b", "c"},
                                  {Date(1), Date(2), Date(3)});
    EXPECT_EQ(fewerTips.tipRevisionIDs(), std::vector<UUID>{first});
    EXPECT_EQ(fewerTips.createdAts(), std::vector<Date>{Date(1)});

    const ConflictGroup memberwise(dayID, {{second, tips[2], "computer-2", Date(7)}});
    EXPECT_EQ(memberwise.tips(), std::vector<EventSyncPayload>{tips[2]});
    EXPECT_EQ(memberwise.deviceIDs(), std::vector<std::string>{"computer-2"});
    // Without a tip there is no candidate, even though a revision id is given.
    EXPECT_TRUE(ConflictGroup(dayID, {}, {first}, {}, {}).candidates.empty());
}

}  // namespace
}  // namespace kelvo

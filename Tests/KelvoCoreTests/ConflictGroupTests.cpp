#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/ConflictPresentation.hpp"
#include "StringEnumerationPrinting.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::plainPayload;
using testing::utcDate;
using testing::uuid;

using Labels = std::vector<std::string>;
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

// The differing fields of every version, in order.
std::vector<Labels> differingFieldsOfAll(const std::vector<EventSyncPayload>& payloads) {
    std::vector<Labels> result;
    for (std::size_t index = 0; index < payloads.size(); ++index) {
        result.push_back(ConflictPresentation::differingFields(static_cast<std::int64_t>(index), payloads));
    }
    return result;
}

TEST(ConflictGroupTests, ParallelListsMakeOneCandidatePerTipAndRevisionID) {
    const std::vector<EventSyncPayload> tips{plainPayload(), changed([](auto& p) { p.name = "二"; }),
                                             changed([](auto& p) { p.name = "三"; })};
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
    EXPECT_TRUE(ConflictGroup(dayID, {}, {first}, {}, {}).candidates.empty());
}

TEST(ConflictGroupTests, EachFieldCountsInItsGroup) {
    struct Case {
        const char* what;
        Change change;
        Labels labels;
    };
    const Case cases[] = {
        {"name", [](auto& p) { p.name = "纪念日"; }, {"标题"}},
        {"composed name", [](auto& p) { p.name = "caf\xc3\xa9"; }, {"标题"}},
        {"kind", [](auto& p) { p.calendarKindRaw = "lunar"; }, {"日期与规则"}},
        {"target", [](auto& p) { p.targetDate = p.targetDate.addingTimeInterval(0.001); }, {"日期与规则"}},
        {"lunar month", [](auto& p) { p.lunarMonth = 1; }, {"日期与规则"}},
        {"lunar day", [](auto& p) { p.lunarDay = 1; }, {"日期与规则"}},
        {"leap", [](auto& p) { p.isLeapMonth = false; }, {"日期与规则"}},
        {"repetition", [](auto& p) { p.recurrenceRaw = "weekly"; }, {"日期与规则"}},
        {"zone", [](auto& p) { p.dateTimeZoneID = "Asia/Shanghai"; }, {"日期与规则"}},
        {"start", [](auto& p) { p.startDate = Date(0); }, {"进度起点"}},
        {"reminder on", [](auto& p) { p.reminderEnabled = true; }, {"提醒"}},
        {"hour", [](auto& p) { p.reminderHour = 8; }, {"提醒"}},
        {"minute", [](auto& p) { p.reminderMinute = 30; }, {"提醒"}},
        {"advance", [](auto& p) { p.reminderAdvanceDays = 3; }, {"提醒"}},
        {"note", [](auto& p) { p.note = "带蛋糕"; }, {"备注"}},
        {"icon file", [](auto& p) { p.iconFile = "a.png"; }, {"图标"}},
        {"preset icon", [](auto& p) { p.presetIconRaw = "cake"; }, {"图标"}},
        {"unit", [](auto& p) { p.displayUnitRaw = "week"; }, {"显示方式"}},
        {"style", [](auto& p) { p.displayStyleRaw = "ring"; }, {"显示方式"}},
        {"trash", [](auto& p) { p.deletedAt = Date(1); }, {"删除状态"}},
        {"purged", [](auto& p) { p.purged = true; }, {"删除状态"}},
        {"name and purged",
         [](auto& p) {
             p.purged = true;
             p.name = "纪念日";
         },
         {"标题", "删除状态"}},
        {"format version", [](auto& p) { p.formatVersion = 6; }, {}},
        {"id", [](auto& p) { p.id = first; }, {}},
        {"creation", [](auto& p) { p.createdAt = Date(1); }, {}},
        {"everything",
         [](auto& p) {
             p.name = "纪念日";
             p.recurrenceRaw = "yearly";
             p.startDate = Date(0);
             p.reminderHour = 8;
             p.note = "带蛋糕";
             p.iconFile = "a.png";
             p.displayStyleRaw = "bar";
             p.deletedAt = Date(1);
         },
         {"标题", "日期与规则", "进度起点", "提醒", "备注", "图标", "显示方式", "删除状态"}},
    };
    for (const Case& c : cases) {
        const std::vector<EventSyncPayload> versions{plainPayload(), changed(c.change)};
        EXPECT_EQ(differingFieldsOfAll(versions), (std::vector<Labels>{c.labels, c.labels})) << c.what;
    }

    // The same name composed and decomposed is one name.
    const std::vector<EventSyncPayload> spellings{changed([](auto& p) { p.name = "caf\xc3\xa9"; }),
                                                  changed([](auto& p) { p.name = "cafe\xcc\x81"; })};
    EXPECT_EQ(differingFieldsOfAll(spellings), (std::vector<Labels>{{}, {}}));
}

TEST(ConflictGroupTests, ADifferenceInOneVersionMarksEveryVersion) {
    const std::vector<EventSyncPayload> three{plainPayload(), plainPayload(),
                                              changed([](auto& p) { p.name = "纪念日"; })};
    EXPECT_EQ(differingFieldsOfAll(three), (std::vector<Labels>{{"标题"}, {"标题"}, {"标题"}}));
    EXPECT_EQ(differingFieldsOfAll({plainPayload()}), std::vector<Labels>{{}});
}

TEST(ConflictGroupTests, ImageDigestsDecideTheIconWhenEveryVersionHasOne) {
    const std::string hash = EventSyncPayload::imageHash("png");
    const std::string otherHash = EventSyncPayload::imageHash("other");
    struct Case {
        const char* what;
        std::vector<EventSyncPayload> versions;
        Labels labels;
    };
    const Case cases[] = {
        {"same digest, other file names",
         {changed([&](auto& p) { p.iconImageHash = hash; p.iconFile = "a.png"; }),
          changed([&](auto& p) { p.iconImageHash = hash; p.iconFile = "b.png"; p.presetIconRaw = "cake"; })},
         {}},
        {"other digests, same file",
         {changed([&](auto& p) { p.iconImageHash = hash; p.iconFile = "a.png"; }),
          changed([&](auto& p) { p.iconImageHash = otherHash; p.iconFile = "a.png"; })},
         {"图标"}},
        {"one without digest, same file and preset",
         {changed([&](auto& p) { p.iconImageHash = hash; p.iconFile = "a.png"; }),
          changed([&](auto& p) { p.iconImageHash = otherHash; p.iconFile = "a.png"; }),
          changed([&](auto& p) { p.iconFile = "a.png"; })},
         {}},
        {"one without digest, other preset",
         {changed([&](auto& p) { p.iconImageHash = hash; }), changed([&](auto& p) { p.iconImageHash = hash; }),
          changed([&](auto& p) { p.presetIconRaw = "cake"; })},
         {"图标"}},
    };
    for (const Case& c : cases) {
        for (const Labels& labels : differingFieldsOfAll(c.versions)) EXPECT_EQ(labels, c.labels) << c.what;
    }
}

TEST(ConflictGroupTests, AnIndexThatNamesNoVersionHasNoDifferences) {
    const std::vector<EventSyncPayload> versions{plainPayload(), changed([](auto& p) { p.name = "纪念日"; })};
    for (std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_TRUE(ConflictPresentation::differingFields(index, versions).empty()) << index;
    }
}

TEST(ConflictGroupTests, PayloadEventCarriesTheDateFieldsAndTheWholeRepetition) {
    EventSyncPayload payload = plainPayload();
    payload.calendarKindRaw = "lunar";
    payload.lunarMonth = 8;
    payload.lunarDay = 15;
    payload.isLeapMonth = true;
    payload.recurrenceRaw = "monthly:monthEnd";
    payload.startDate = Date(100);
    payload.dateTimeZoneID = "Asia/Shanghai";
    payload.deletedAt = Date(200);
    payload.reminderEnabled = true;
    payload.reminderHour = 7;
    payload.reminderMinute = 5;
    payload.reminderAdvanceDays = 2;
    payload.note = "带月饼";
    payload.iconFile = "a.png";
    payload.presetIconRaw = "cake";
    payload.displayUnitRaw = "week";
    payload.displayStyleRaw = "ring";
    payload.iconImageHash = EventSyncPayload::imageHash("png");

    const Event event = ConflictPresentation::payloadEvent(payload);
    EXPECT_EQ(event.id(), payload.id);
    EXPECT_EQ(event.name(), payload.name);
    EXPECT_EQ(event.calendarKindRaw(), "lunar");
    EXPECT_EQ(event.targetDate(), payload.targetDate);
    EXPECT_EQ(event.lunarMonth(), 8);
    EXPECT_EQ(event.lunarDay(), 15);
    EXPECT_EQ(event.isLeapMonth(), true);
    EXPECT_EQ(event.recurrenceRaw(), "monthly:monthEnd");
    EXPECT_EQ(event.monthlyPolicy(), MonthlyPolicy::monthEnd);
    EXPECT_EQ(event.startDate(), Date(100));
    EXPECT_EQ(event.dateTimeZoneID(), "Asia/Shanghai");
    EXPECT_EQ(event.createdAt(), payload.createdAt);
    EXPECT_EQ(event.deletedAt(), Date(200));
    // Everything the labels do not need stays at the default.
    EXPECT_FALSE(event.reminderEnabled());
    EXPECT_EQ(event.reminderHour(), 9);
    EXPECT_EQ(event.reminderMinute(), 0);
    EXPECT_EQ(event.reminderAdvanceDays(), 0);
    EXPECT_EQ(event.note(), "");
    EXPECT_EQ(event.iconFile(), std::nullopt);
    EXPECT_EQ(event.presetIconRaw(), std::nullopt);
    EXPECT_EQ(event.iconImageData(), std::nullopt);
    EXPECT_EQ(event.displayUnitRaw(), "day");
    EXPECT_EQ(event.displayStyleRaw(), "text");

    for (const char* raw : {"yearlyWeekday:5:2:1", "solarTerm:qingming", "bogus", "Monthly"}) {
        payload.recurrenceRaw = raw;
        EXPECT_EQ(ConflictPresentation::payloadEvent(payload).recurrenceRaw(), raw);
    }
    payload.calendarKindRaw = "Lunar";
    EXPECT_EQ(ConflictPresentation::payloadEvent(payload).calendarKindRaw(), "solar");
}

}  // namespace
}  // namespace kelvo

/*
 * Checks what ConflictPresentation shows for the versions of a conflicting event: one summary per
 * candidate, and the labels of the field groups in which the versions disagree. Payloads start as
 * the plain payload, are altered by a small lambda and are then either wrapped in a group for the
 * summaries or compared directly as a list. Both the clock and the two time zones are passed in,
 * so every expected date is fixed. Labels are compared as exact text and in order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KelvoCore/Support/TimeZone.hpp"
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
using testing::zone;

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
        // The index is cast because differingFields takes a signed number, which lets a later test
        // pass negative ones.
        result.push_back(ConflictPresentation::differingFields(static_cast<std::int64_t>(index), payloads));
    }
    return result;
}

ConflictGroup groupOf(const std::vector<EventSyncPayload>& tips, const std::vector<std::string>& deviceIDs = {}) {
    // Three ids are at hand, so a group can hold at most three tips; a fourth would move the end
    // iterator past the vector. The date list has three entries whatever the number of tips, and
    // those without a tip are dropped: one tip gets Date(10) alone.
    const std::vector<UUID> revisionIDs{first, second, third};
    return ConflictGroup(dayID, tips, {revisionIDs.begin(), revisionIDs.begin() + static_cast<long>(tips.size())},
                         deviceIDs, {Date(10), Date(20), Date(30)});
}

TEST(ConflictPresentationTests, SummaryPerVersionInCandidateOrder) {
    const auto now = [] { return utcDate(2025, 3, 1, 12); };
    // The first zone is the one in use for dates, the second the computer's own; both are UTC
    // here, so that only the group and the device id vary.
    const auto summaries = [&](const ConflictGroup& group, const std::string& localDeviceID) {
        return ConflictPresentation::summaries(group, now, TimeZone::utc(), TimeZone::utc(), localDeviceID);
    };
    EXPECT_TRUE(summaries(ConflictGroup(dayID, {}), "computer-1").empty());

    // Seen from 1 March 2025, a yearly 7 March that began in 2020 comes next on 7 March 2025. The
    // note has a line break and a long second line to show that the preview neither cuts nor joins
    // lines.
    const EventSyncPayload yearly = changed([](auto& p) {
        p.name = "结婚纪念日";
        p.targetDate = utcDate(2020, 3, 7);
        p.recurrenceRaw = "yearly";
        p.note = "第一行\n第二行，很长很长的备注也整段保留";
        p.deletedAt = Date(5);
    });
    const auto single = summaries(groupOf({yearly}, {"computer-1"}), "computer-1");
    ASSERT_EQ(single.size(), 1u);
    // The whole summary is compared, so a new member must be added here as well. A deletion date
    // without the purged flag reads as being in the trash, and a lone version has nothing to
    // differ from.
    EXPECT_EQ(single[0], (ConflictVersionSummary{
                             .revisionID = first,
                             .name = "结婚纪念日",
                             .dateLabel = "2025-03-07",
                             .recurrenceLabel = "每年",
                             .notePreview = "第一行\n第二行，很长很长的备注也整段保留",
                             .deletedLabel = "在回收站",
                             .purged = false,
                             .isLocalDevice = true,
                             .createdAt = Date(10),
                             .differingFields = {},
                         }));

    const EventSyncPayload purged = changed([](auto& p) {
        p.purged = true;
        p.deletedAt = Date(5);
    });
    // Purged without a deletion date: the flag alone must give the purged label. In the payload
    // above, which has both, the flag takes precedence over the trash label.
    const EventSyncPayload purgedOnly = changed([](auto& p) { p.purged = true; });
    const auto three = summaries(groupOf({plainPayload(), purged, purgedOnly}, {"", "b", ""}), "");
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].revisionID, first);
    EXPECT_EQ(three[2].revisionID, third);
    EXPECT_EQ(three[0].deletedLabel, std::nullopt);
    EXPECT_EQ(three[1].deletedLabel, "已彻底删除");
    EXPECT_EQ(three[2].deletedLabel, "已彻底删除");
    EXPECT_EQ(three[1].purged, true);
    // An empty device id is local exactly when this computer's id is empty too.
    EXPECT_TRUE(three[0].isLocalDevice);
    EXPECT_FALSE(three[1].isLocalDevice);
    EXPECT_TRUE(three[2].isLocalDevice);
    // The first version is neither deleted nor purged, yet it carries the label too, because the
    // other two differ from it in that group.
    EXPECT_EQ(three[0].differingFields, Labels{"删除状态"});
    // An empty device id must not match a computer whose id is known.
    EXPECT_FALSE(summaries(groupOf({plainPayload()}, {""}), "computer-1")[0].isLocalDevice);
}

TEST(ConflictPresentationTests, DateLabelsHonourTheWholeRecurrenceString) {
    const auto summaryIn = [](const EventSyncPayload& payload, const TimeZone& timeZone) {
        // Noon on 10 February 2025 is the reference for each date in this test. It lies after
        // January's end and before the ends of February and March, which separates the two monthly
        // rules below.
        const auto now = [] { return utcDate(2025, 2, 10, 12); };
        return ConflictPresentation::summaries(groupOf({payload}), now, timeZone, TimeZone::utc(), "")[0];
    };
    struct Case {
        const char* recurrenceRaw;
        Date targetDate;
        const char* dateLabel;
        const char* recurrenceLabel;
    };
    // Each row depends on the part after the first colon, or on its absence. From 31 January, the
    // month-end rule gives 28 February, while the fixed day 31 skips February and gives 31 March.
    // The second Sunday of May 2025 is the 11th, as the month starts on a Thursday. For 29
    // February, the februaryEnd rule falls back to 28 February 2025, while plain yearly waits for
    // the next leap year, 2028.
    const Case cases[] = {
        {"monthly:monthEnd", utcDate(2025, 1, 31), "2025-02-28", "每月最后一天"},
        {"monthly:fixedDay", utcDate(2025, 1, 31), "2025-03-31", "每月31日"},
        {"yearlyWeekday:5:2:1", utcDate(2024, 5, 12), "2025-05-11", "每年 5 月第二个星期日"},
        {"yearly:februaryEnd", utcDate(2024, 2, 29), "2025-02-28", "每年 2 月末"},
        {"yearly", utcDate(2024, 2, 29), "2028-02-29", "每年 · 仅在 2 月 29 日"},
    };
    for (const Case& c : cases) {
        const EventSyncPayload payload = changed([&](auto& p) {
            p.recurrenceRaw = c.recurrenceRaw;
            p.targetDate = c.targetDate;
            // The payload names its own zone, so the recurrence label takes the day of the month
            // from UTC and not from the computer's zone.
            p.dateTimeZoneID = "UTC";
        });
        const auto summary = summaryIn(payload, TimeZone::utc());
        EXPECT_EQ(summary.dateLabel, c.dateLabel) << c.recurrenceRaw;
        EXPECT_EQ(summary.recurrenceLabel, c.recurrenceLabel) << c.recurrenceRaw;
    }

    // The solar term's day in the zone in use, and a lunar version's lunar date.
    const EventSyncPayload qingming = changed([](auto& p) {
        p.recurrenceRaw = "solarTerm:qingming";
        p.targetDate = utcDate(2024, 4, 4);
    });
    const auto term = summaryIn(qingming, zone("Asia/Shanghai"));
    EXPECT_EQ(term.dateLabel, "2025-04-04");
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // label is left open and printed on failure.
    EXPECT_EQ(term.recurrenceLabel.rfind("每年按清明", 0), 0u) << term.recurrenceLabel;

    // The lunar date comes from lunarMonth and lunarDay, 8 and 15, and the solar date is the day
    // it falls on next: 6 October 2025, not the stored 17 September 2024.
    const EventSyncPayload midAutumn = changed([](auto& p) {
        p.calendarKindRaw = "lunar";
        p.lunarMonth = 8;
        p.lunarDay = 15;
        p.recurrenceRaw = "lunarYearly";
        p.targetDate = utcDate(2024, 9, 17);
    });
    const auto lunar = summaryIn(midAutumn, zone("Asia/Shanghai"));
    EXPECT_EQ(lunar.dateLabel, "农历 八月十五 · 2025-10-06");
    EXPECT_EQ(lunar.recurrenceLabel, "每年农历");

    // Without a zone of its own a version's repetition reads in the computer's zone (UTC here),
    // where midnight of 29 February in Shanghai is still the 28th.
    const EventSyncPayload leapDay = changed([](auto& p) {
        p.recurrenceRaw = "yearly:februaryEnd";
        p.targetDate = utcDate(2024, 2, 28, 16);
    });
    // In Shanghai the stored moment is 29 February and the label would name the end of February;
    // plain 每年 shows that the zone in use was not taken for it.
    EXPECT_EQ(summaryIn(leapDay, zone("Asia/Shanghai")).recurrenceLabel, "每年");
}

TEST(ConflictPresentationTests, AVersionWithoutANextDateStillDescribesItsRecurrence) {
    // The clock stands one day after the yearly date, so the next one would be 30 December 2101,
    // which is beyond the supported range.
    const auto now = [] { return utcDate(2100, 12, 31, 12); };
    const EventSyncPayload yearly = changed([](auto& p) {
        p.recurrenceRaw = "yearly";
        p.targetDate = utcDate(2000, 12, 30);
    });
    // A solar term rule that names no term has no date to compute at all. It gets the same date
    // text as an exhausted rule and a general recurrence label.
    const EventSyncPayload bareTerm = changed([](auto& p) { p.recurrenceRaw = "solarTerm"; });
    const auto summaries =
        ConflictPresentation::summaries(groupOf({yearly, bareTerm}), now, TimeZone::utc(), TimeZone::utc(), "");
    EXPECT_EQ(summaries[0].dateLabel, "支持范围内无下一次");
    EXPECT_EQ(summaries[0].recurrenceLabel, "每年");
    EXPECT_EQ(summaries[1].dateLabel, "支持范围内无下一次");
    EXPECT_EQ(summaries[1].recurrenceLabel, "每年按节气");
}

TEST(ConflictPresentationTests, TheClockIsReadAgainForEachVersion) {
    // Each reading of the clock is a week later than the one before.
    int readings = 0;
    // The postfix increment makes the first reading 1 March and the second 8 March. The lambda
    // captures the counter by reference, so the test can also check how often it was called.
    const auto clock = [&] { return utcDate(2025, 3, 1).addingTimeInterval(7 * 86400.0 * readings++); };
    const EventSyncPayload weekly = changed([](auto& p) {
        p.recurrenceRaw = "weekly";
        p.targetDate = utcDate(2025, 3, 3);
    });
    const auto summaries =
        ConflictPresentation::summaries(groupOf({weekly, weekly}), clock, TimeZone::utc(), TimeZone::utc(), "");
    // Two versions take exactly two readings. With one shared reading both would show 3 March; the
    // second reading, 8 March, moves the same weekly rule on to 10 March.
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(summaries[0].dateLabel, "2025-03-03");
    EXPECT_EQ(summaries[1].dateLabel, "2025-03-10");
}

TEST(ConflictPresentationTests, EachFieldCountsInItsGroup) {
    struct Case {
        const char* what;
        Change change;
        Labels labels;
    };
    // Each change is applied to one plain payload and compared with an untouched one. A thousandth
    // of a second in the target date already counts, and so does setting isLeapMonth to false.
    // Format version, id and creation date give no label, so versions differing only there look
    // alike to the user.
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
             // Purged is set before the name, but the title label still comes first: labels follow
             // a fixed group order, not the order of the changes. The row with everything changed
             // gives the full order.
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
        // The expected list holds the labels twice because both the untouched and the changed
        // version must report the difference.
        EXPECT_EQ(differingFieldsOfAll(versions), (std::vector<Labels>{c.labels, c.labels})) << c.what;
    }

    // The same name composed and decomposed is one name.
    const std::vector<EventSyncPayload> spellings{changed([](auto& p) { p.name = "caf\xc3\xa9"; }),
                                                  changed([](auto& p) { p.name = "cafe\xcc\x81"; })};
    EXPECT_EQ(differingFieldsOfAll(spellings), (std::vector<Labels>{{}, {}}));
}

TEST(ConflictPresentationTests, ADifferenceInOneVersionMarksEveryVersion) {
    const std::vector<EventSyncPayload> three{plainPayload(), plainPayload(),
                                              changed([](auto& p) { p.name = "纪念日"; })};
    EXPECT_EQ(differingFieldsOfAll(three), (std::vector<Labels>{{"标题"}, {"标题"}, {"标题"}}));
    // A single version gives one empty list, not an empty result.
    EXPECT_EQ(differingFieldsOfAll({plainPayload()}), std::vector<Labels>{{}});
}

TEST(ConflictPresentationTests, ImageDigestsDecideTheIconWhenEveryVersionHasOne) {
    const std::string hash = EventSyncPayload::imageHash("png");
    const std::string otherHash = EventSyncPayload::imageHash("other");
    struct Case {
        const char* what;
        std::vector<EventSyncPayload> versions;
        Labels labels;
    };
    // With a digest in every version, the digests alone decide: equal ones hide other file names
    // and presets, unequal ones count despite the same file name. As soon as one version lacks a
    // digest, file name and preset decide for all. In the third row the two digests differ, but
    // each version has a.png and no label appears; in the fourth the digests agree, but the preset
    // differs.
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

TEST(ConflictPresentationTests, AnIndexThatNamesNoVersionHasNoDifferences) {
    // The two versions do differ in name, so an empty result can only come from the index being
    // refused.
    const std::vector<EventSyncPayload> versions{plainPayload(), changed([](auto& p) { p.name = "纪念日"; })};
    // The bounds on both sides are tried: -1, the size itself, and the extremes of the type, where
    // index arithmetic or a narrowing cast could land on a real version.
    for (std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_TRUE(ConflictPresentation::differingFields(index, versions).empty()) << index;
    }
}

}  // namespace
}  // namespace kelvo

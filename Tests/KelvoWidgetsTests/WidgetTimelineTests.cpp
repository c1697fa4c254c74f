/*
 * Checks the timelines behind both widgets: the dates of their entries, the time of the next
 * reload, the days or message each entry carries, and the sample shown in the gallery. Every test
 * feeds a provider an environment with a fixed clock, a chosen system zone and an archive that may
 * be absent. A normal timeline has nine entries, one for now and one for each of the next eight
 * day starts, which is where the repeated 9 comes from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoWidgets/Timelines/AgendaProvider.hpp"
#include "KelvoWidgets/Timelines/DayEntries.hpp"
#include "KelvoWidgets/Timelines/DayProvider.hpp"
#include "WidgetFixtures.hpp"

namespace kelvo::widgets {
namespace {

using namespace fixtures;

Date utc(double secondsSince1970) { return Date::fromSecondsSince1970(secondsSince1970); }

// With no configuredZone the archive names no zone of its own, and systemZone decides where the
// days begin.
struct DatesCase {
    const char* name;
    std::optional<std::string> configuredZone;
    const char* systemZone;
    std::vector<Date> expected;
};

class TimelineDatesTest : public ::testing::TestWithParam<DatesCase> {};

TEST_P(TimelineDatesTest, NowThenTheNextEightDayStartsOfTheArchivesZone) {
    const DatesCase& test = GetParam();
    const auto timeline = DayProvider().timeline(
        {}, environment(archiveOf({coming(1, 20)}, test.configuredZone), zone(test.systemZone)));
    std::vector<Date> dates;
    for (const DayEntry& entry : timeline.entries) dates.push_back(entry.date);
    EXPECT_EQ(dates, test.expected);
}

std::vector<Date> shanghaiStarts() {
    // 2025-03-08T16:00Z is midnight of the 9th in Shanghai.
    std::vector<Date> dates{now};
    // Shanghai keeps the same offset all year, so steps of 86,400 seconds land on each midnight.
    for (int day = 0; day < 8; ++day) dates.push_back(utc(1741449600 + 86'400.0 * day));
    return dates;
}

std::vector<Date> newYorkStarts() {
    // 03-08T05:00Z and 03-09T05:00Z in standard time; from the 10th, daylight time: 04:00Z.
    std::vector<Date> dates{now, utc(1741410000), utc(1741496400)};
    for (int day = 0; day < 6; ++day) dates.push_back(utc(1741579200 + 86'400.0 * day));
    return dates;
}

// The last argument turns each case's name into part of the test's name, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Zones, TimelineDatesTest,
                         ::testing::Values(DatesCase{"Configured", "Asia/Shanghai", "America/New_York", shanghaiStarts()},
                                           DatesCase{"SystemNotRecorded", std::nullopt, "America/New_York",
                                                     newYorkStarts()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetTimelineTest, TheReloadCountsFromASecondReadingOfTheClock) {
    // The first reading dates the entries and the second, 95 seconds later, starts the wait of
    // 21,600 seconds, or six hours. A provider that reused the first reading would be 95 seconds
    // early here.
    const Date finished = now.addingTimeInterval(95);
    const auto environmentWithClock = environment(archiveOf({coming(1, 2)}), zone("Asia/Shanghai"), {now, finished});
    const auto day = DayProvider().timeline({}, environmentWithClock);
    EXPECT_EQ(day.entries.front().date, now);
    EXPECT_EQ(day.reloadAfter, finished.addingTimeInterval(21'600));

    // A new environment starts its clock again at the first reading. The reload rule holds without
    // an archive too.
    const auto agenda =
        AgendaProvider().timeline({}, environment(std::nullopt, zone("Asia/Shanghai"), {now, finished}));
    EXPECT_EQ(agenda.reloadAfter, finished.addingTimeInterval(21'600));
}

// The flag archive says whether one can be loaded; archiveAttached says whether the entries must
// then point to it, even though they show no days.
struct FailureCase {
    const char* name;
    bool archive;
    std::optional<std::string> eventID;
    std::size_t entries;
    bool archiveAttached;
    std::optional<std::string> message;
};

class DayFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DayFailureTest, EntriesCarryTheFailureText) {
    const FailureCase& test = GetParam();
    std::optional<WidgetArchive> archive;
    if (test.archive) archive = archiveOf({coming(1, 3), coming(2, 5)});
    DayConfiguration configuration;
    if (test.eventID) configuration.event = DayEntity{*test.eventID, "某天"};
    const auto timeline = DayProvider().timeline(configuration, environment(archive));

    ASSERT_EQ(timeline.entries.size(), test.entries);
    // Reading the first entry is valid only because the count was asserted above and no case
    // expects zero.
    EXPECT_EQ(timeline.entries.front().date, now);
    for (const DayEntry& entry : timeline.entries) {
        EXPECT_TRUE(entry.days.empty());
        EXPECT_EQ(entry.archive != nullptr, test.archiveAttached);
        EXPECT_EQ(entry.message, test.message);
    }
}

// A missing archive or an unreadable id gives a single entry, as neither depends on the date. A
// valid id that no event has still gives the full nine, each with the message.
INSTANTIATE_TEST_SUITE_P(
    Failures, DayFailureTest,
    ::testing::Values(FailureCase{"NoArchive", false, std::nullopt, 1, false, "打开Kelvo，同步你的日子。"},
                      FailureCase{"IDNotAUUID", true, "abc", 1, true, "无法识别这个日子\n编辑小组件，重新选择日子。"},
                      FailureCase{"DayRemoved", true, "0F8FAD5B-D9CB-469F-A165-70867728950E", 9, true,
                                  "这个日子已移除\n编辑小组件，选择另一个日子。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetTimelineTest, TheListCarriesNoMessageWhileTheArchiveReadsAndKeepsSixRows) {
    std::vector<WidgetEvent> events;
    // Day N falls N days ahead, so "日子 1" is the soonest and must lead; of the eight days, two do
    // not fit into the six rows.
    for (int number = 1; number <= 8; ++number) events.push_back(coming(number, number));
    const auto full = AgendaProvider().timeline({}, environment(archiveOf(events)));
    ASSERT_EQ(full.entries.size(), 9u);
    EXPECT_EQ(full.entries.front().days.size(), 6u);
    EXPECT_EQ(full.entries.front().days.front().name, "日子 1");

    // An archive without events is not a failure, so its entries carry no message either.
    const auto empty = AgendaProvider().timeline({}, environment(archiveOf({})));
    for (const auto& timeline : {full, empty}) {
        for (const DayEntry& entry : timeline.entries) EXPECT_EQ(entry.message, std::nullopt);
    }
}

TEST(WidgetTimelineTest, TheChosenDayIsFoundByItsIDInAnyCase) {
    DayConfiguration configuration;
    configuration.event = DayEntity{"00000000-0000-0000-0000-000000000002", "日子 2"};
    const auto timeline = DayProvider().timeline(configuration, environment(archiveOf({coming(1, 3), coming(2, 5)})));
    ASSERT_EQ(timeline.entries.size(), 9u);
    // Two days are in the archive, but choosing one narrows the entry to that day alone.
    ASSERT_EQ(timeline.entries.front().days.size(), 1u);
    EXPECT_EQ(timeline.entries.front().days.front().name, "日子 2");
    EXPECT_EQ(timeline.entries.front().message, std::nullopt);
}

TEST(WidgetSampleTest, TheGalleryShowsTheSampleEvenWithAnArchive) {
    const auto withArchive = environment(archiveOf({coming(1, 3)}));
    // The last argument asks for the gallery's version, which ignores the archive: the entry has
    // no archive attached and uses the qing look, although the configuration is left at its
    // defaults.
    const DayEntry day = DayProvider().snapshot({}, withArchive, true);
    const DayEntry agenda = AgendaProvider().snapshot({}, withArchive, true);

    std::vector<std::string> names;
    std::vector<int> offsets;
    for (const WidgetDay& row : day.days) {
        names.push_back(row.name);
        offsets.push_back(row.result.signedDays);
        EXPECT_EQ(row.progress, 0.62);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"秋日旅行", "圆环进度示例", "百分比进度示例", "进度条示例"}));
    EXPECT_EQ(offsets, (std::vector<int>{12, 3, 7, 14}));
    EXPECT_EQ(day.appearance, WidgetAppearance::qing);
    EXPECT_EQ(day.archive, nullptr);
    // The list's sample has three days where the day card has four, and it begins with the second
    // of them.
    ASSERT_EQ(agenda.days.size(), 3u);
    EXPECT_EQ(agenda.days.front().name, "圆环进度示例");
    // The same sample day has different ids in the placeholder and the snapshot, so ids cannot be
    // used to match one sample with another.
    EXPECT_NE(DayProvider().placeholder(withArchive).days.front().id, day.days.front().id);
}

TEST(WidgetSampleTest, EachLabelIsTheDateOfItsCountdownInTheSystemZone) {
    // 05:00 on 8 March in Shanghai is still the 7th in UTC.
    const DayEntry sample = DayEntries::sample(environment(std::nullopt, zone("Asia/Shanghai"), {utc(1741381200)}),
                                               false);
    std::vector<std::string> labels;
    for (const WidgetDay& row : sample.days) labels.push_back(row.dateLabel);
    EXPECT_EQ(labels, (std::vector<std::string>{"2025-03-20", "2025-03-11", "2025-03-15", "2025-03-22"}));
}

TEST(WidgetTimelineTest, TheSnapshotIsTheFirstEntry) {
    // Outside the gallery a missing archive is reported with its message and not covered up by the
    // sample.
    const DayEntry snapshot = AgendaProvider().snapshot({}, environment(std::nullopt), false);
    EXPECT_EQ(snapshot.message, std::string(DayEntries::noArchiveMessage));
    EXPECT_EQ(snapshot.date, now);
}

}  // namespace
}  // namespace kelvo::widgets

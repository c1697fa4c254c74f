/*
 * Compares WidgetProjection::timeline, which yields the rows of many moments in one call, with a
 * plain reference that works out each moment on its own. RandomArchives draws archives, moments
 * and some of the options from one seeded generator, and the test feeds the same input to both
 * ways and demands equal rows. The reference spells out the rules timeline has to keep: which
 * records qualify, their order, the featured day in front and the limit. All draws share one
 * sequence, so adding, removing or moving one changes the trials after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"
#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"
#include "NumberedID.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::numberedID;
using testing::utcDate;

// The rows of one moment as first built: every record made a day and the whole list snapshot
// taken afresh for the moment.
std::vector<WidgetDay> rowsBuiltAlone(const WidgetArchive& archive, Date now, const TimeZone& systemTimeZone,
                                      const std::optional<UUID>& selectedID, bool includePast, int limit) {
    // Needed before the loop at the end, which tests the limit after adding a row: a limit of 0
    // would be missed, and -1 would turn into a huge unsigned number.
    if (limit < 1) return {};
    const TimeZone timeZone = archive.timeZone(systemTimeZone);
    std::unordered_map<UUID, const WidgetEvent*> records;
    // emplace leaves an existing entry alone, so a repeated id keeps pointing to its first record.
    for (const WidgetEvent& record : archive.events) records.emplace(record.id, &record);

    std::vector<const WidgetEvent*> candidates;
    if (selectedID) {
        for (const WidgetEvent& record : archive.events) {
            // There is no break, so a chosen id that repeats gives one candidate for each of its
            // records.
            if (record.id == *selectedID) candidates.push_back(&record);
        }
    } else {
        std::vector<EventReference> days;
        std::optional<UUID> pinnedID;
        for (const WidgetEvent& record : archive.events) {
            days.push_back(std::make_shared<const Event>(record.event()));
            // The first pinned record in archive order wins; later pins are ignored.
            if (!pinnedID && record.pinned) pinnedID = record.id;
        }
        const EventListSnapshot snapshot(days, archive.sortMode, now, timeZone, pinnedID);
        std::vector<EventReference> ordered;
        for (const EventReference& day : snapshot.ordered()) {
            const auto countdown = snapshot.countdowns().find(day->id());
            // A day without a countdown is dropped here together with the past ones. When past
            // days are included it gets through and is dropped below for want of a next date.
            if (!includePast && (countdown == snapshot.countdowns().end() || countdown->second.signedDays < 0)) {
                continue;
            }
            ordered.push_back(day);
        }
        const auto featured = std::find(ordered.begin(), ordered.end(), snapshot.featured());
        // Moves the one featured day to the front and shifts those before it back by one: 1, 3, 5
        // with 5 featured becomes 5, 1, 3. If the filter removed that day, find returns the end
        // and the order stays.
        if (featured != ordered.end()) std::rotate(ordered.begin(), featured, featured + 1);
        for (const EventReference& day : ordered) candidates.push_back(records.at(day->id()));
    }

    std::vector<WidgetDay> rows;
    for (const WidgetEvent* candidate : candidates) {
        const EventDates dates = candidate->dates();
        const std::optional<Date> next = dates.nextDate(now, timeZone);
        // Skipped candidates do not count towards the limit, which is on rows.
        if (!next) continue;
        // Symbol and icon come from the first record with this id, while name, dates and style
        // come from the candidate. The two differ when a chosen id repeats.
        const WidgetEvent& record = *records.at(candidate->id);
        rows.push_back(WidgetDay{
            .id = candidate->id,
            .name = candidate->name,
            .dateLabel = dates.dateLabelOn(*next, timeZone),
            .symbol = record.symbol,
            .iconData = record.iconData,
            .style = candidate->displayStyle,
            .result = CountdownEngine::compute(now, *next, candidate->displayUnit, timeZone),
            .progress = candidate->displayStyle != DisplayStyle::text ? dates.progress(*next, now, timeZone)
                                                                      : std::nullopt,
        });
        if (rows.size() == static_cast<std::size_t>(limit)) break;
    }
    return rows;
}

// Zones that move their clocks (both hemispheres, a skipped midnight in Santiago), fixed ones, and
// a name no zone has.
const char* const zoneIDs[] = {"America/New_York", "Europe/Berlin", "America/Santiago", "Australia/Sydney",
                               "Asia/Shanghai",    "UTC",           "Pacific/Apia",     "Not/AZone"};

class RandomArchives {
public:
    // A fixed seed makes a run repeatable in the same build, so the trial number in a failure
    // message leads back to the same archive.
    explicit RandomArchives(unsigned seed) : random_(seed) {}

    // Gives 0 to below - 1, so below must be at least 1; the distribution has no valid range
    // otherwise.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return number(100) < percent; }

    // Around `around`, mostly within days of it so that occurrences pass during a timeline.
    Date dateNear(Date around) {
        if (chance(10)) return utcDate(2150, 1, 1);
        // Six times in ten the offset is -12 to 12 days, since number(25) gives 0 to 24. Otherwise
        // it reaches about 40 years either way. A random minute of the day is added on top.
        const int spanDays = chance(60) ? 12 : 365 * 40;
        return around.addingTimeInterval(86400.0 * (number(2 * spanDays + 1) - spanDays) + 60.0 * number(24 * 60));
    }

    std::string recurrence() {
        // The texts need not all be rules the engine knows: the test asks that both ways treat
        // each of them alike.
        switch (number(13)) {
            case 0: return "none";
            case 1: return "weekly";
            case 2: return "monthly:fixedDay";
            case 3: return "monthly:monthEnd";
            case 4: return "yearly";
            case 5: return "yearly:februaryEnd";
            case 6: return "lunarYearly";
            case 7:
                // The middle value is -1 in a fifth of the cases and 1 to 5 otherwise. Braces
                // evaluate from left to right, so the draws keep their order.
                return YearlyWeekdayRule{1 + number(12), chance(20) ? -1 : 1 + number(5), 1 + number(7)}.rawValue();
            case 8: return SolarTerm::allCases()[static_cast<std::size_t>(number(24))].recurrenceRaw();
            case 9: return "monthly";
            case 10: return "solarTerm";
            case 11: return "yearlyWeekday";
            default: return "fortnightly";
        }
    }

    WidgetArchive archive(Date around) {
        std::vector<WidgetEvent> records;
        const int count = number(60);
        for (int index = 0; index < count; ++index) {
            WidgetEvent record;
            // Some ids repeat: the first record of an id is the day's.
            record.id = numberedID(1 + number(std::max(1, count - count / 8)));
            record.name = "日子 " + std::to_string(index);
            record.targetDate = dateNear(around);
            record.recurrenceRaw = recurrence();
            // Lunar fields are drawn independently of the recurrence, so odd pairs arise, such as
            // a lunar date repeating weekly, a month 13 or a missing day.
            if (chance(30)) {
                record.calendarKind = CalendarKind::lunar;
                record.lunarMonth = chance(5) ? 13 : 1 + number(12);
                record.lunarDay = chance(10) ? std::optional<std::int64_t>() : 1 + number(30);
                record.isLeapMonth = chance(20);
            }
            if (chance(20)) record.startDate = dateNear(around);
            // Few creation times, so that ties fall back to archive order.
            record.createdAt = utcDate(2020, 1, 1 + number(3));
            if (chance(70)) record.dateTimeZoneID = zoneIDs[number(std::size(zoneIDs))];
            record.displayUnit = DisplayUnit::allCases()[static_cast<std::size_t>(number(4))];
            record.displayStyle = DisplayStyle::allCases()[static_cast<std::size_t>(number(4))];
            record.pinned = chance(5);
            // The index makes each symbol unique, so a row that took its symbol from the wrong
            // record of a repeated id fails the comparison.
            record.symbol = "gift" + std::to_string(index);
            if (chance(20)) record.iconData = "png" + std::to_string(index);
            records.push_back(std::move(record));
        }
        const SortMode mode = SortMode::allCases()[static_cast<std::size_t>(number(3))];
        std::optional<std::string> configured;
        // Without a configured zone, in a tenth of the archives, the reader's zone has to be used.
        if (chance(90)) configured = zoneIDs[number(std::size(zoneIDs))];
        return WidgetArchive(std::move(records), around, configured, "UTC", mode, ThemeTokens::fallback(),
                             ThemeTokens::fallback());
    }

    // A timeline's moments, now and then in a shuffled order, which the timeline must not rely on.
    std::vector<Date> moments(Date start, const TimeZone& timeZone) {
        std::vector<Date> moments = WidgetProjection::timelineDates(start, timeZone, 1 + number(12));
        if (chance(20)) std::shuffle(moments.begin(), moments.end(), random_);
        return moments;
    }

private:
    std::mt19937 random_;
};

// Clock changes: the US and Europe in March and October/November, Santiago and Sydney in April
// and September/October, and a plain summer week.
const Date timelineStarts[] = {utcDate(2024, 3, 8, 15),  utcDate(2024, 3, 28, 23), utcDate(2024, 10, 25, 6),
                               utcDate(2024, 11, 1, 12), utcDate(2024, 4, 3, 3),   utcDate(2024, 9, 5, 20),
                               utcDate(2024, 10, 4, 13), utcDate(2024, 6, 1, 12),  utcDate(2099, 12, 28, 12)};

TEST(WidgetProjectionTimelineTests, EqualsTheRowsOfEveryMomentBuiltAlone) {
    RandomArchives random(20240601);
    const TimeZone reader = TimeZone::utc();
    int comparedRows = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const Date start =
            timelineStarts[trial % std::size(timelineStarts)].addingTimeInterval(3600.0 * random.number(48));
        const WidgetArchive archive = random.archive(start);
        // The midnights are taken in the zone the archive counts in, so days change exactly at
        // these moments.
        const std::vector<Date> moments = random.moments(start, archive.timeZone(reader));
        const bool includePast = random.chance(50);
        // One trial in ten takes a limit of -1, 0 or 1, the others 1 to 12.
        const int limit = random.chance(10) ? random.number(3) - 1 : 1 + random.number(12);
        std::optional<UUID> selectedID;
        if (random.chance(30)) {
            // An empty archive must take the unknown id, because number(0) has no valid range. Ids
            // stay far below 999, so that one matches no record.
            const int count = static_cast<int>(archive.events.size());
            selectedID = count == 0 || random.chance(10)
                             ? numberedID(999)
                             : archive.events[static_cast<std::size_t>(random.number(count))].id;
        }

        const auto timeline = WidgetProjection::timeline(archive, moments, reader, selectedID, includePast, limit);
        // Stops the test before the loop could index past the end of a shorter timeline.
        ASSERT_EQ(timeline.size(), moments.size());
        for (std::size_t moment = 0; moment < moments.size(); ++moment) {
            const auto alone = rowsBuiltAlone(archive, moments[moment], reader, selectedID, includePast, limit);
            ASSERT_EQ(timeline[moment], alone) << "trial " << trial << ", moment " << moment;
            comparedRows += static_cast<int>(alone.size());
        }
    }
    // The trials reach rows, not only empty lists.
    EXPECT_GT(comparedRows, 5000);
}

}  // namespace
}  // namespace kelvo

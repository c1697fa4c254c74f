/*
 * Builds dated widget entries, either from the archive or from fixed sample rows. For real entries
 * the clock and the archive are each read once, and rows are then projected for every timeline
 * date. A failed read or an id that does not parse ends early in a single entry carrying a
 * message. The entries of one timeline share the archive through one pointer.
 */
#include "KelvoWidgets/Timelines/DayEntries.hpp"

#include <cstdio>
#include <memory>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"

namespace kelvo::widgets {
namespace {

struct SampleRow {
    const char* name;
    int offsetDays;
    const char* symbol;
    DisplayStyle style;
};

// Order matters: sample removes the first row for the agenda.
constexpr SampleRow sampleRows[] = {
    {"秋日旅行", 12, "leaf", DisplayStyle::text},
    {"圆环进度示例", 3, "calendar", DisplayStyle::ring},
    {"百分比进度示例", 7, "calendar", DisplayStyle::percent},
    {"进度条示例", 14, "calendar", DisplayStyle::bar},
};
constexpr double sampleProgress = 0.62;

// The calendar date of the instant in the zone the days were added in, so that the label and the
// countdown beside it name the same day.
std::string isoDate(Date date, const Calendar& calendar) {
    const DateComponents components = calendar.components(date);
    if (!components.year || !components.month || !components.day) return {};
    char text[32];
    // Pads with zeros: year 2025, month 3 and day 7 give "2025-03-07".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", *components.year, *components.month, *components.day);
    return text;
}

DayEntry single(Date now, std::shared_ptr<const WidgetArchive> archive, WidgetAppearance appearance,
                std::string_view message) {
    return DayEntry{now, {}, std::move(archive), appearance, std::string(message)};
}

}  // namespace

std::vector<DayEntry> DayEntries::entries(const WidgetEnvironment& environment,
                                          const std::optional<std::string>& eventID, bool includePast,
                                          WidgetAppearance appearance) {
    const Date now = environment.now();
    std::shared_ptr<const WidgetArchive> archive;
    // A failure of any type becomes one entry with a message and a null archive, so callers still
    // receive something to show.
    try {
        archive = std::make_shared<const WidgetArchive>(environment.readArchive());
    } catch (...) {
        return {single(now, nullptr, appearance, noArchiveMessage)};
    }

    std::optional<UUID> selectedID;
    if (eventID) {
        selectedID = UUID::parse(*eventID);
        // The archive was readable, so it goes along with the message, unlike in the case above.
        if (!selectedID) return {single(now, archive, appearance, unknownIDMessage)};
    }

    const TimeZone zone = archive->timeZone(environment.systemTimeZone);
    const std::vector<Date> dates = WidgetProjection::timelineDates(now, zone, timelineDays);
    const std::vector<std::vector<WidgetDay>> rows =
        WidgetProjection::timeline(*archive, dates, environment.systemTimeZone, selectedID, includePast, rowLimit);

    std::vector<DayEntry> entries;
    entries.reserve(dates.size());
    for (std::size_t index = 0; index < dates.size(); ++index) {
        // A date without projected rows still gets an entry, with no days.
        std::vector<WidgetDay> days = index < rows.size() ? rows[index] : std::vector<WidgetDay>{};
        if (days.size() > static_cast<std::size_t>(rowLimit)) days.erase(days.begin() + rowLimit, days.end());
        std::optional<std::string> message;
        // Only a selected day can be reported as removed; an empty agenda carries no message.
        if (days.empty() && eventID) message = std::string(removedMessage);
        entries.push_back(DayEntry{dates[index], std::move(days), archive, appearance, std::move(message)});
    }
    return entries;
}

// Needs only the clock and the zone, never the archive. The ids are random, so two calls give rows
// with different ids.
DayEntry DayEntries::sample(const WidgetEnvironment& environment, bool agenda) {
    const Date now = environment.now();
    const TimeZone& zone = environment.systemTimeZone;
    const Calendar& calendar = DateEngine::gregorianCalendar(zone);

    std::vector<WidgetDay> days;
    for (const SampleRow& row : sampleRows) {
        // If the calendar cannot add the days, the row is dated now.
        const Date target = calendar.adding(CalendarUnit::day, row.offsetDays, now).value_or(now);
        days.push_back(WidgetDay{
            UUID::random(),
            row.name,
            isoDate(target, calendar),
            row.symbol,
            std::nullopt,
            row.style,
            CountdownEngine::compute(now, now.addingTimeInterval(row.offsetDays * 86'400.0), DisplayUnit::day, zone),
            sampleProgress,
        });
    }
    // Leaves the agenda three rows, at 3, 7 and 14 days; otherwise all four stay, led by the one
    // at 12 days.
    if (agenda) days.erase(days.begin());
    return DayEntry{now, std::move(days), nullptr, WidgetAppearance::qing, std::nullopt};
}

}  // namespace kelvo::widgets

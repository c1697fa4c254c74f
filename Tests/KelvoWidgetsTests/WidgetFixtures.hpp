/*
 * Builds the events, archives and environments that the widget tests share, all set around one
 * fixed moment so that results do not depend on the real clock. A test usually makes events with
 * coming(), puts them in archiveOf() and passes that to environment(), which supplies the clock,
 * the system zone and the archive loader.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoWidgets/Timelines/WidgetEnvironment.hpp"
#include "NumberedID.hpp"

namespace kelvo::widgets::fixtures {

// 2025-03-08T02:15:00Z.
inline const Date now = Date::fromSecondsSince1970(1741400100);

// The result is dereferenced at once, so the identifier must be one that TimeZone::named knows.
inline TimeZone zone(const char* identifier) { return *TimeZone::named(identifier); }

// A day that happens once, `days` after `now`.
inline WidgetEvent coming(int number, double days, std::string name = {}) {
    WidgetEvent event;
    event.id = testing::numberedID(number);
    event.name = name.empty() ? "日子 " + std::to_string(number) : std::move(name);
    // Days are counted as 86,400 seconds each and not by the calendar, so a change of daylight
    // time can shift the local hour.
    event.targetDate = now.addingTimeInterval(days * 86'400);
    event.createdAt = now.addingTimeInterval(-86'400 * 30);
    event.recurrenceRaw = "none";
    event.symbol = "calendar";
    return event;
}

// "Europe/London" differs from the system zones the tests pass in, so code that used it for day
// starts by mistake would give visibly different dates.
inline WidgetArchive archiveOf(std::vector<WidgetEvent> events, std::optional<std::string> configuredZone = std::nullopt,
                               ThemeTokens light = ThemeTokens::fallback(), ThemeTokens dark = ThemeTokens::fallback()) {
    return WidgetArchive(std::move(events), now, std::move(configuredZone), "Europe/London", SortMode::daysAsc,
                         std::move(light), std::move(dark));
}

// An environment whose clock answers `readings` in turn (the last one from then on).
inline WidgetEnvironment environment(std::optional<WidgetArchive> archive, TimeZone systemZone = zone("Asia/Shanghai"),
                                     std::vector<Date> readings = {now}) {
    // The counter is shared, so copies of the clock continue one sequence. With {now, finished}
    // the calls give now, finished, finished. The list needs at least one date.
    auto index = std::make_shared<std::size_t>(0);
    return WidgetEnvironment{
        [readings, index] { return readings[std::min(readings.size() - 1, (*index)++)]; },
        std::move(systemZone),
        [archive] {
            // The error comes when the archive is loaded, not when the environment is built.
            if (!archive) throw FileError(FileError::Kind::notFound);
            return *archive;
        },
    };
}

}  // namespace kelvo::widgets::fixtures

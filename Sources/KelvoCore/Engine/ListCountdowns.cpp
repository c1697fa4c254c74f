#include "KelvoCore/Engine/ListCountdowns.hpp"

#include <algorithm>
#include <utility>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Engine/OccurrenceRule.hpp"
#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {
namespace {

constexpr std::int64_t firstSupportedDay = daysFromCivil(1, 1, 1);
constexpr std::int64_t lastSupportedDay = daysFromCivil(EventDateRange::maximumYear, 12, 31);
// Lunar years reach a month behind the base day and a year past the occurrence: no day in there
// may be left out or repeated by the zone for day numbers to stand in for instants.
constexpr std::int64_t daysBeforeSearch = 31;
constexpr std::int64_t daysAfterSearch = 400;

}  // namespace

ListCountdowns::ListCountdowns(Date now, const TimeZone& timeZone) : now_(now), clock_(timeZone) {
    if (!now.isFinite()) return;
    today_ = clock_.dayNumber(now);
    byRule_ = today_ >= firstSupportedDay && today_ <= lastSupportedDay;
    if (byRule_) range_ = EventDateRange::span(timeZone);
    zoneJumpsDays_ = clock_.mayJumpDaysBetween(firstSupportedDay - daysBeforeSearch, lastSupportedDay + daysAfterSearch);
}

std::optional<CountdownResult> ListCountdowns::countdown(const Event& event) const {
    const NextDay next = nextDay(event);
    if (next.isUnsure) return event.countdown(now_, clock_.timeZone());
    if (!next.day) return std::nullopt;
    return CountdownEngine::compute(today_, *next.day, event.displayUnit());
}

ListCountdowns::NextDay ListCountdowns::nextDay(const Event& event) const {
    constexpr NextDay unsure{true, std::nullopt};
    if (!byRule_) return unsure;
    auto schedule = event.schedule(clock_.timeZone());
    if (!schedule) return {};
    if (!schedule->solarTarget) return unsure;
    if (!range_.contains(*schedule->solarTarget)) return {};
    const std::int64_t targetDay = clock_.dayNumber(*schedule->solarTarget);

    std::int64_t day = targetDay;
    if (schedule->recurrence != Recurrence::none) {
        const OccurrenceRule rule(std::move(*schedule), targetDay, clock_);
        const OccurrenceRule::Answer answer = rule.next(today_);
        if (answer.kind == OccurrenceRule::Answer::Kind::unsure) return unsure;
        // How far a search without a day went is not known here.
        if (answer.kind == OccurrenceRule::Answer::Kind::noDay) return zoneJumpsDays_ ? unsure : NextDay{};
        day = answer.day;
    }
    if (zoneJumpsDays_ &&
        clock_.mayJumpDaysBetween(std::min(targetDay, today_) - daysBeforeSearch, std::max(day, today_) + daysAfterSearch)) {
        return unsure;
    }
    return {false, day};
}

}  // namespace kelvo

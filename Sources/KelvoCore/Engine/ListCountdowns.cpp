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
    Anchored anchored = this->anchored(event);
    if (anchored.isUnsure) return unsure;
    if (!anchored.schedule) return {};
    const std::int64_t targetDay = anchored.targetDay;

    std::int64_t day = targetDay;
    if (anchored.schedule->recurrence != Recurrence::none) {
        const OccurrenceRule rule(std::move(*anchored.schedule), targetDay, clock_);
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

ListCountdowns::Anchored ListCountdowns::anchored(const Event& event) const {
    const std::optional<Schedule>& rule = event.repetitionRule();
    if (!rule) return {};
    // Read through dates, an anchor costs more than the rest of the day. On day numbers it is exact
    // for a target read in the list's zone: a plain target is its own day, and lunar and
    // solar-term anchors need every day of the zone to exist as well.
    const std::optional<LunarComponents> lunar = event.lunarComponents();
    const auto& ownZone = event.dateTimeZoneID();
    const bool readInListZone = !ownZone || *ownZone == clock_.timeZone().identifier();
    const bool anchorsOnTarget = !rule->solarTerm && !lunar;
    if (readInListZone && (anchorsOnTarget || !zoneJumpsDays_) && range_.contains(event.targetDate())) {
        return anchoredByDay(event, *rule, lunar);
    }
    auto schedule = event.schedule(clock_.timeZone());
    if (!schedule) return {};
    if (!schedule->solarTarget) return {true, std::nullopt, 0};
    if (!range_.contains(*schedule->solarTarget)) return {};
    const std::int64_t targetDay = clock_.dayNumber(*schedule->solarTarget);
    return {false, std::move(schedule), targetDay};
}

ListCountdowns::Anchored ListCountdowns::anchoredByDay(const Event& event, const Schedule& rule,
                                                       const std::optional<LunarComponents>& lunar) const {
    // The target's day, year or lunar year is read in the list's zone, which is the day's own.
    const std::int64_t ownDay = clock_.dayNumber(event.targetDate());
    std::int64_t anchorDay = 0;
    if (rule.solarTerm) {
        const std::optional<Date> instant = rule.solarTerm->instant(civilFromDays(ownDay).year);
        if (!instant) return {};
        anchorDay = clock_.dayNumber(*instant);
    } else if (lunar) {
        const OccurrenceRule::Answer answer =
            OccurrenceRule::lunarAnchor(*lunar, rule.recurrence == Recurrence::lunarYearly, ownDay);
        if (answer.kind == OccurrenceRule::Answer::Kind::unsure) return {true, std::nullopt, 0};
        if (answer.kind == OccurrenceRule::Answer::Kind::noDay) return {};
        anchorDay = answer.day;
    } else {
        anchorDay = ownDay;
    }
    if (anchorDay < firstSupportedDay || anchorDay > lastSupportedDay) return {};
    Schedule schedule = rule;
    schedule.lunar = lunar;
    return {false, std::move(schedule), anchorDay};
}

}  // namespace kelvo

#include "KelvoCore/Support/ZoneInfoRules.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <unicode/dtrule.h>
#include <unicode/rbtz.h>
#include <unicode/tzrule.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "KelvoCore/Support/CivilDate.hpp"
#include "KelvoCore/Support/PosixTimeZoneRule.hpp"
#include "KelvoCore/Support/SharedRulesTimeZone.hpp"
#include "KelvoCore/Support/ZoneInfoFile.hpp"

namespace kelvo {
namespace {

// ICU's range of instants; transitions outside it cannot be given to ICU.
constexpr double earliestMillis = -184303902528000000.0;
constexpr double largestMillis = 183882168921600000.0;
constexpr double millisPerDay = 86400000.0;

// An offset as ICU keeps it: standard time plus daylight saving, in milliseconds.
struct Offsets {
    icu::UnicodeString name;
    std::int32_t raw = 0;
    std::int32_t daylight = 0;

    bool operator==(const Offsets&) const = default;
};

icu::UnicodeString unicode(const std::string& text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// A zone file only says whether a period is daylight saving time. Its standard time is taken from
// the nearest period of standard time, the one before if there is one. Daylight saving time that
// is no later than that standard time (Ireland's winter, as the system writes it) counts as
// standard time, as ICU's own data has it.
Offsets split(const std::string& name, std::int32_t offset, std::optional<std::int32_t> standard) {
    if (standard && offset > *standard) return {unicode(name), *standard * 1000, (offset - *standard) * 1000};
    return {unicode(name), offset * 1000, 0};
}

// The offsets of each period of the file: period 0 before the first transition, period i + 1
// after transition i.
std::vector<Offsets> periodOffsets(const ZoneInfoFile& file) {
    std::vector<std::size_t> types{0};
    for (const ZoneInfoFile::Transition& transition : file.transitions) types.push_back(transition.type);
    std::vector<std::optional<std::int32_t>> standardBefore(types.size());
    std::vector<std::optional<std::int32_t>> standardAfter(types.size());
    std::optional<std::int32_t> standard;
    for (std::size_t period = 0; period < types.size(); ++period) {
        const ZoneInfoFile::LocalTimeType& type = file.types[types[period]];
        if (!type.isDaylightSaving) standard = type.utcOffset;
        standardBefore[period] = standard;
    }
    standard.reset();
    for (std::size_t period = types.size(); period-- > 0;) {
        const ZoneInfoFile::LocalTimeType& type = file.types[types[period]];
        if (!type.isDaylightSaving) standard = type.utcOffset;
        standardAfter[period] = standard;
    }
    std::vector<Offsets> offsets;
    offsets.reserve(types.size());
    for (std::size_t period = 0; period < types.size(); ++period) {
        const ZoneInfoFile::LocalTimeType& type = file.types[types[period]];
        offsets.push_back(split(type.abbreviation, type.utcOffset,
                                standardBefore[period] ? standardBefore[period] : standardAfter[period]));
    }
    return offsets;
}

icu::DateTimeRule dateTimeRule(const PosixTimeZoneRule::Change& change) {
    using Kind = PosixTimeZoneRule::Day::Kind;
    const PosixTimeZoneRule::Day& day = change.day;
    const std::int32_t millis = change.time * 1000;
    if (day.kind == Kind::monthWeekDay) {
        // ICU counts months from 0, weekdays from 1 (Sunday) and the last week as -1.
        return icu::DateTimeRule(day.month - 1, day.week == 5 ? -1 : day.week, day.weekday + 1, millis,
                                 icu::DateTimeRule::WALL_TIME);
    }
    // Before March both ways of counting name the same day in every year.
    const int julian = day.kind == Kind::julian ? day.number : day.number + 1;
    if (day.kind == Kind::zeroBased && julian > 59) {
        throw std::invalid_argument("zone rule: a day counted with February 29 cannot be given to ICU");
    }
    const CivilDate date = civilFromDays(daysFromCivil(2001, 1, 1) + julian - 1);  // a common year
    return icu::DateTimeRule(date.month - 1, date.day, millis, icu::DateTimeRule::WALL_TIME);
}

// The transitions of the file, grouped into one rule per distinct offsets.
class HistoricRules {
public:
    void add(const Offsets& offsets, double at) {
        for (auto& [known, times] : groups_) {
            if (known == offsets) {
                times.push_back(at);
                return;
            }
        }
        groups_.emplace_back(offsets, std::vector<double>{at});
    }

    void addTo(icu::RuleBasedTimeZone& zone, UErrorCode& status) const {
        for (const auto& [offsets, times] : groups_) {
            zone.addTransitionRule(new icu::TimeArrayTimeZoneRule(offsets.name, offsets.raw, offsets.daylight,
                                                                  times.data(), static_cast<std::int32_t>(times.size()),
                                                                  icu::DateTimeRule::UTC_TIME),
                                   status);
        }
    }

private:
    std::vector<std::pair<Offsets, std::vector<double>>> groups_;
};

}  // namespace

std::unique_ptr<icu::RuleBasedTimeZone> ZoneInfoRules::icuZone(std::string_view identifier, const ZoneInfoFile& file) {
    const std::vector<Offsets> offsets = periodOffsets(file);
    std::size_t first = 0;
    while (first < file.transitions.size() && file.transitions[first].at * 1000.0 < earliestMillis) ++first;
    std::size_t end = first;
    while (end < file.transitions.size() && file.transitions[end].at * 1000.0 <= largestMillis) ++end;

    Offsets initial = offsets[first];
    HistoricRules historic;
    for (std::size_t index = first; index < end; ++index) {
        historic.add(offsets[index + 1], static_cast<double>(file.transitions[index].at) * 1000.0);
    }
    const bool hasTransitions = end > first;
    const double last = hasTransitions ? static_cast<double>(file.transitions[end - 1].at) * 1000.0 : earliestMillis;

    // The footer takes over after the last transition: the rest of that year as transitions of
    // their own, every later year as ICU's annual rules.
    std::optional<std::pair<icu::AnnualTimeZoneRule, icu::AnnualTimeZoneRule>> finalRules;
    if (!file.footer.empty() && end == file.transitions.size()) {
        const PosixTimeZoneRule rule = PosixTimeZoneRule::parse(file.footer);
        const Offsets standard = split(rule.standardAbbreviation, rule.standardOffset, std::nullopt);
        if (!hasTransitions) initial = standard;
        if (const auto& daylightSaving = rule.daylightSaving) {
            const Offsets daylight = split(daylightSaving->abbreviation, daylightSaving->utcOffset, rule.standardOffset);
            const icu::DateTimeRule start = dateTimeRule(daylightSaving->start);
            const icu::DateTimeRule stop = dateTimeRule(daylightSaving->end);
            const std::int64_t lastYear =
                hasTransitions ? civilFromDays(static_cast<std::int64_t>(std::floor(last / millisPerDay))).year : 0;
            const auto year = static_cast<std::int32_t>(lastYear);
            if (hasTransitions) {
                const icu::AnnualTimeZoneRule daylightThatYear(daylight.name, daylight.raw, daylight.daylight, start,
                                                               year, year);
                const icu::AnnualTimeZoneRule standardThatYear(standard.name, standard.raw, standard.daylight, stop,
                                                               year, year);
                UDate at = 0;
                if (daylightThatYear.getStartInYear(year, standard.raw, standard.daylight, at) && at > last) {
                    historic.add(daylight, at);
                }
                if (standardThatYear.getStartInYear(year, daylight.raw, daylight.daylight, at) && at > last) {
                    historic.add(standard, at);
                }
            }
            finalRules.emplace(
                icu::AnnualTimeZoneRule(daylight.name, daylight.raw, daylight.daylight, start, year + 1,
                                        icu::AnnualTimeZoneRule::MAX_YEAR),
                icu::AnnualTimeZoneRule(standard.name, standard.raw, standard.daylight, stop, year + 1,
                                        icu::AnnualTimeZoneRule::MAX_YEAR));
        }
    }

    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<std::int32_t>(identifier.size())));
    auto zone = std::make_unique<icu::RuleBasedTimeZone>(
        id, new icu::InitialTimeZoneRule(initial.name, initial.raw, initial.daylight));
    UErrorCode status = U_ZERO_ERROR;
    historic.addTo(*zone, status);
    if (finalRules) {
        zone->addTransitionRule(finalRules->first.clone(), status);
        zone->addTransitionRule(finalRules->second.clone(), status);
    }
    zone->complete(status);
    if (U_FAILURE(status)) {
        throw std::invalid_argument(std::string("zone file: ICU refused its rules (") + u_errorName(status) + ")");
    }
    return std::make_unique<SharedRulesTimeZone>(std::move(zone));
}

}  // namespace kelvo

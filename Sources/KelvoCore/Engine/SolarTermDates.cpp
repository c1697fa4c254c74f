#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Astronomy/Astronomy.hpp"
#include "KelvoCore/Engine/DateEngine.hpp"
#include "KelvoCore/Engine/SolarTerm.hpp"

namespace kelvo {
namespace {

// Seconds from 1970-01-01 00:00 UTC to 2000-01-01 12:00 UTC, the astronomical epoch.
constexpr double epochSince1970 = 946728000.0;

// Term instants, searched once per term and year. The lock is held through the search, so a
// second caller for the same term waits and then finds the stored instant.
class CalculationCache {
public:
    std::optional<Date> instant(SolarTerm term, std::int64_t year) {
        if (!SolarTerm::supportedYears.contains(year)) return std::nullopt;
        std::lock_guard guard(lock);
        std::string key = std::string(term.rawValue()) + ":" + std::to_string(year);
        if (auto found = values.find(key); found != values.end()) return found->second;

        // The search starts at midnight UTC on the 1st or the 15th of the term's month, a few
        // days before the earliest the term falls on.
        const int index = term.index();
        const astro_time_t start =
            Astronomy_MakeTime(static_cast<int>(year), index / 2 + 1, index % 2 == 0 ? 1 : 15, 0, 0, 0.0);
        const astro_search_result_t found = Astronomy_SearchSunLongitude(term.longitude(), start, 10.0);
        if (found.status != ASTRO_SUCCESS || !std::isfinite(found.time.ut)) return std::nullopt;
        const Date instant = Date::fromSecondsSince1970(found.time.ut * 86400.0 + epochSince1970);
        values.emplace(std::move(key), instant);
        return instant;
    }

private:
    std::mutex lock;
    std::unordered_map<std::string, Date> values;
};

CalculationCache& cache() {
    static CalculationCache shared;
    return shared;
}

}  // namespace

double SolarTerm::longitude() const {
    return static_cast<double>((index() * 15 + 285) % 360);
}

// The term icons follow the general ones, in term order, each named "term_" + the term's raw value.
constexpr int firstTermIcon = static_cast<int>(EventIcon::termXiaohan);
static_assert([] {
    if (EventIcon::rawValues.size() != static_cast<std::size_t>(firstTermIcon) + SolarTerm::rawValues.size()) return false;
    for (std::size_t index = 0; index < SolarTerm::rawValues.size(); ++index) {
        const std::string_view icon = EventIcon::rawValues[static_cast<std::size_t>(firstTermIcon) + index];
        if (!icon.starts_with("term_") || icon.substr(5) != SolarTerm::rawValues[index]) return false;
    }
    return true;
}());

EventIcon SolarTerm::icon() const {
    return EventIcon(static_cast<EventIcon::Case>(firstTermIcon + index()));
}

std::optional<Date> SolarTerm::instant(std::int64_t year) const {
    return cache().instant(*this, year);
}

std::optional<Date> SolarTerm::date(std::int64_t year, const TimeZone& timeZone) const {
    const std::optional<Date> moment = instant(year);
    if (!moment) return std::nullopt;
    return DateEngine::gregorianCalendar(timeZone).startOfDay(*moment);
}

}  // namespace kelvo

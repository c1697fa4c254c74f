#include "KelvoCore/Dates/SolarTerm.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/SolarTermSearch.hpp"
#include "KelvoCore/Dates/SolarTermTable.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

constexpr std::array<std::string_view, 24> names{
    "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
    "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至",
};

constexpr std::string_view recurrencePrefix = "solarTerm:";

}  // namespace

std::string_view SolarTerm::name() const {
    return names[static_cast<std::size_t>(index())];
}

std::string_view SolarTerm::season() const {
    if (*this >= lichun && *this <= guyu) return "春季";
    if (*this >= lixia && *this <= dashu) return "夏季";
    if (*this >= liqiu && *this <= shuangjiang) return "秋季";
    return "冬季";
}

std::string SolarTerm::recurrenceRaw() const {
    return std::string(recurrencePrefix) + std::string(rawValue());
}

std::optional<SolarTerm> SolarTerm::fromRecurrenceRaw(std::string_view raw) {
    // No raw value holds a ":", so a third piece after the term never matches.
    if (!raw.starts_with(recurrencePrefix)) return std::nullopt;
    return fromRawValue(raw.substr(recurrencePrefix.size()));
}

std::optional<SolarTerm> SolarTerm::matching(std::string_view name) {
    // Canonically equivalent text matches too: a compatibility ideograph still names its term.
    const std::string text = unicode::nfc(name);
    for (const SolarTerm term : allCases()) {
        if (text.find(term.name()) != std::string::npos) return term;
    }
    return std::nullopt;
}

std::array<SolarTerm, 24> SolarTerm::seasonalOrder() {
    std::array<SolarTerm, 24> order = allCases();
    std::rotate(order.begin(), order.begin() + SolarTerm(lichun).index(), order.end());
    return order;
}

namespace {

// Seconds from 1970-01-01 00:00 UTC to 2000-01-01 12:00 UTC, the astronomical epoch.
constexpr double epochSince1970 = 946728000.0;

Date fromUt(double ut) {
    return Date::fromSecondsSince1970(ut * 86400.0 + epochSince1970);
}

// Years are checked against the supported range first, so the key cannot overflow.
std::int64_t keyOf(SolarTerm term, std::int64_t year) {
    return year * static_cast<std::int64_t>(SolarTerm::allCases().size()) + term.index();
}

// Term instants. Those of the table, found by the same search while building, are read without
// the lock, as they never change; any other is searched at most once per process. The lock is
// held through a search, so a second caller for the same term waits and then finds the stored
// instant.
class CalculationCache {
public:
    std::optional<Date> instant(SolarTerm term, std::int64_t year) {
        if (!SolarTerm::supportedYears.contains(year)) return std::nullopt;
        const auto offset = static_cast<std::size_t>(year - SolarTerm::supportedYears.lowerBound);
        if (offset < solarTermTable.size()) return fromUt(solarTermTable[offset][static_cast<std::size_t>(term.index())]);
        std::lock_guard guard(lock);
        const std::int64_t key = keyOf(term, year);
        if (auto found = values.find(key); found != values.end()) return found->second;

        const std::optional<double> ut = solarTermSearch::instantUt(term.index(), static_cast<int>(year));
        if (!ut) return std::nullopt;
        const Date instant = fromUt(*ut);
        values.emplace(key, instant);
        return instant;
    }

private:
    std::mutex lock;
    std::unordered_map<std::int64_t, Date> values;
};

CalculationCache& cache() {
    static CalculationCache shared;
    return shared;
}

}  // namespace

double SolarTerm::longitude() const {
    return solarTermSearch::longitude(index());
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

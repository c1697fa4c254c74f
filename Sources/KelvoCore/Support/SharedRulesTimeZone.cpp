#include "KelvoCore/Support/SharedRulesTimeZone.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

namespace kelvo {
namespace {

// ICU's earliest instant, where the search for transitions starts.
constexpr double earliestMillis = -184303902528000000.0;
// Offsets stay well within a day: a wall time this far before an instant lies before it in UTC.
constexpr double twoDaysMillis = 2 * 86400000.0;

icu::UnicodeString idOf(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    return id;
}

struct Offsets {
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    std::int32_t total() const { return raw + daylight; }
};

Offsets offsetsOf(const icu::TimeZoneRule& rule) { return {rule.getRawOffset(), rule.getDSTSavings()}; }

// The readings of wall times the table answers for: a skipped and a repeated wall time each read
// with the offset before the transition (former) or after it (latter). Calendars ask only these.
std::optional<std::size_t> readingOf(UTimeZoneLocalOption skipped, UTimeZoneLocalOption repeated) {
    const auto index = [](UTimeZoneLocalOption option) -> std::optional<std::size_t> {
        if (option == UCAL_TZ_LOCAL_FORMER) return 0;
        if (option == UCAL_TZ_LOCAL_LATTER) return 1;
        return std::nullopt;
    };
    const auto first = index(skipped);
    const auto second = index(repeated);
    if (!first || !second) return std::nullopt;
    return *first * 2 + *second;
}

}  // namespace

struct SharedRulesTimeZone::Shared {
    explicit Shared(std::unique_ptr<const icu::RuleBasedTimeZone> rules) : zone(std::move(rules)) {
        list();
        findWallStarts();
    }

    // The transitions of the zone's listed times, as the zone reports them: in time order, those
    // that change no offset left out.
    void list() {
        UErrorCode status = U_ZERO_ERROR;
        const icu::InitialTimeZoneRule* initialRule = nullptr;
        std::vector<const icu::TimeZoneRule*> rules(static_cast<std::size_t>(zone->countTransitionRules(status)));
        auto count = static_cast<std::int32_t>(rules.size());
        zone->getTimeZoneRules(initialRule, rules.data(), count, status);
        if (U_FAILURE(status)) return;
        initial = *initialRule;
        std::vector<std::pair<double, const icu::TimeZoneRule*>> starts;
        for (std::int32_t index = 0; index < count; ++index) {
            const auto* listed = dynamic_cast<const icu::TimeArrayTimeZoneRule*>(rules[static_cast<std::size_t>(index)]);
            if (!listed) continue;
            for (std::int32_t start = 0; start < listed->countStartTimes(); ++start) {
                UDate at = 0;
                if (listed->getStartTimeAt(start, at)) starts.emplace_back(at, listed);
            }
        }
        std::stable_sort(starts.begin(), starts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Offsets current = offsetsOf(initial);
        icu::UnicodeString name;
        for (const auto& [at, rule] : starts) {
            const Offsets next = offsetsOf(*rule);
            if (next.raw == current.raw && next.daylight == current.daylight) continue;
            times.push_back(at);
            after.emplace_back(rule->getName(name), next.raw, next.daylight);
            current = next;
        }
        // The annual rules take over after the last listed transition.
        icu::TimeZoneTransition transition;
        if (zone->getNextTransition(times.empty() ? earliestMillis : times.back(), false, transition)) {
            tableEnd = transition.getTime();
        }
    }

    void findWallStarts() {
        for (std::size_t reading = 0; reading < wallStarts.size(); ++reading) {
            const bool skippedReadsLatter = reading / 2 == 1;
            const bool repeatedReadsFormer = reading % 2 == 0;
            std::vector<double>& starts = wallStarts[reading];
            for (std::size_t index = 0; index < times.size(); ++index) {
                const std::int32_t before = offsetsOf(ruleBefore(index)).total();
                const std::int32_t now = offsetsOf(after[index]).total();
                // As a rule-based zone reads it: the wall time a transition starts at is the
                // instant read with the offset before it or after it, by the reading asked for.
                const bool readsBefore = now >= before ? skippedReadsLatter : repeatedReadsFormer;
                starts.push_back(times[index] + (readsBefore ? before : now));
            }
            // The least start from each transition on, so that the last transition that started
            // at or before a wall time can be found by binary search even where starts overlap.
            std::vector<double>& least = leastStartFrom[reading];
            least = starts;
            for (std::size_t index = least.size(); index-- > 1;) least[index - 1] = std::min(least[index - 1], least[index]);
        }
    }

    const icu::InitialTimeZoneRule& ruleBefore(std::size_t index) const { return index == 0 ? initial : after[index - 1]; }

    std::optional<Offsets> atUTC(double date) const {
        if (!(date < tableEnd)) return std::nullopt;
        const auto index = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), date) - times.begin());
        return offsetsOf(ruleBefore(index));
    }

    std::optional<Offsets> atWallTime(double date, UTimeZoneLocalOption skipped, UTimeZoneLocalOption repeated) const {
        const auto reading = readingOf(skipped, repeated);
        if (!reading || !(date < tableEnd - twoDaysMillis)) return std::nullopt;
        const std::vector<double>& starts = wallStarts[*reading];
        if (starts.empty() || date < starts.front()) return offsetsOf(initial);
        const std::vector<double>& least = leastStartFrom[*reading];
        const auto index = static_cast<std::size_t>(std::upper_bound(least.begin(), least.end(), date) - least.begin());
        return offsetsOf(after[index - 1]);
    }

    // The transition at `index` of the table into `result`.
    bool transition(std::size_t index, icu::TimeZoneTransition& result) const {
        result.setTime(times[index]);
        result.setFrom(ruleBefore(index));
        result.setTo(after[index]);
        return true;
    }

    std::unique_ptr<const icu::RuleBasedTimeZone> zone;
    icu::InitialTimeZoneRule initial{icu::UnicodeString(), 0, 0};
    std::vector<double> times;
    // The offsets from each transition on, as rules of their own: cheap to copy into a transition.
    std::vector<icu::InitialTimeZoneRule> after;
    // The first instant past the table: the first transition of the annual rules.
    double tableEnd = INFINITY;
    std::array<std::vector<double>, 4> wallStarts;
    std::array<std::vector<double>, 4> leastStartFrom;
};

SharedRulesTimeZone::SharedRulesTimeZone(std::unique_ptr<const icu::RuleBasedTimeZone> rules)
    : SharedRulesTimeZone(std::make_shared<const Shared>(std::move(rules))) {}

SharedRulesTimeZone::SharedRulesTimeZone(std::shared_ptr<const Shared> shared)
    : icu::RuleBasedTimeZone(idOf(*shared->zone), new icu::InitialTimeZoneRule(idOf(*shared->zone), 0, 0)),
      shared_(std::move(shared)) {
    UErrorCode status = U_ZERO_ERROR;
    complete(status);
}

const icu::RuleBasedTimeZone& SharedRulesTimeZone::rules() const {
    return *shared_->zone;
}

SharedRulesTimeZone* SharedRulesTimeZone::clone() const {
    return new SharedRulesTimeZone(shared_);
}

bool SharedRulesTimeZone::operator==(const icu::TimeZone& other) const {
    const auto* shared = dynamic_cast<const SharedRulesTimeZone*>(&other);
    return shared && (shared->shared_ == shared_ || shared->rules().operator==(rules()));
}

UClassID SharedRulesTimeZone::getDynamicClassID() const {
    static const char classID = 0;
    return const_cast<char*>(&classID);
}

int32_t SharedRulesTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                                       int32_t millis, UErrorCode& status) const {
    return rules().getOffset(era, year, month, day, dayOfWeek, millis, status);
}

int32_t SharedRulesTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                                       int32_t millis, int32_t monthLength, UErrorCode& status) const {
    return rules().getOffset(era, year, month, day, dayOfWeek, millis, monthLength, status);
}

void SharedRulesTimeZone::getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                                    UErrorCode& status) const {
    if (U_FAILURE(status)) return;
    // A rule-based zone reads a wall time here with the former offset in a gap, the latter in a
    // repeated hour.
    const auto offsets =
        local ? shared_->atWallTime(date, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER) : shared_->atUTC(date);
    if (!offsets) return rules().getOffset(date, local, rawOffset, dstOffset, status);
    rawOffset = offsets->raw;
    dstOffset = offsets->daylight;
}

void SharedRulesTimeZone::getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                                             UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset,
                                             int32_t& dstOffset, UErrorCode& status) const {
    if (U_FAILURE(status)) return;
    const auto offsets = shared_->atWallTime(date, nonExistingTimeOpt, duplicatedTimeOpt);
    if (!offsets) {
        return rules().getOffsetFromLocal(date, nonExistingTimeOpt, duplicatedTimeOpt, rawOffset, dstOffset, status);
    }
    rawOffset = offsets->raw;
    dstOffset = offsets->daylight;
}

void SharedRulesTimeZone::setRawOffset(int32_t) {}

int32_t SharedRulesTimeZone::getRawOffset() const {
    return rules().getRawOffset();
}

int32_t SharedRulesTimeZone::getDSTSavings() const {
    return rules().getDSTSavings();
}

UBool SharedRulesTimeZone::useDaylightTime() const {
    return rules().useDaylightTime();
}

UBool SharedRulesTimeZone::inDaylightTime(UDate date, UErrorCode& status) const {
    return rules().inDaylightTime(date, status);
}

UBool SharedRulesTimeZone::hasSameRules(const icu::TimeZone& other) const {
    const auto* shared = dynamic_cast<const SharedRulesTimeZone*>(&other);
    return rules().hasSameRules(shared ? shared->rules() : other);
}

UBool SharedRulesTimeZone::getNextTransition(UDate base, UBool inclusive, icu::TimeZoneTransition& result) const {
    const Shared& shared = *shared_;
    if (base < shared.tableEnd) {
        const auto next = inclusive ? std::lower_bound(shared.times.begin(), shared.times.end(), base)
                                    : std::upper_bound(shared.times.begin(), shared.times.end(), base);
        if (next != shared.times.end()) return shared.transition(static_cast<std::size_t>(next - shared.times.begin()), result);
    }
    return rules().getNextTransition(base, inclusive, result);
}

UBool SharedRulesTimeZone::getPreviousTransition(UDate base, UBool inclusive,
                                                 icu::TimeZoneTransition& result) const {
    const Shared& shared = *shared_;
    if (base < shared.tableEnd || (base == shared.tableEnd && !inclusive)) {
        const auto next = inclusive ? std::upper_bound(shared.times.begin(), shared.times.end(), base)
                                    : std::lower_bound(shared.times.begin(), shared.times.end(), base);
        if (next == shared.times.begin()) return false;
        return shared.transition(static_cast<std::size_t>(next - shared.times.begin()) - 1, result);
    }
    return rules().getPreviousTransition(base, inclusive, result);
}

int32_t SharedRulesTimeZone::countTransitionRules(UErrorCode& status) const {
    return rules().countTransitionRules(status);
}

void SharedRulesTimeZone::getTimeZoneRules(const icu::InitialTimeZoneRule*& initial,
                                           const icu::TimeZoneRule* trsrules[], int32_t& trscount,
                                           UErrorCode& status) const {
    rules().getTimeZoneRules(initial, trsrules, trscount, status);
}

}  // namespace kelvo

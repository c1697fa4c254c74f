#include "KelvoCore/Support/TimeZone.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "KelvoCore/Support/SystemZoneFolder.hpp"
#include "KelvoCore/Support/TimeZoneOffsets.hpp"
#include "KelvoCore/Support/ZoneInfoFile.hpp"
#include "KelvoCore/Support/ZoneInfoRules.hpp"

#include <unicode/rbtz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace kelvo {
namespace {

std::mutex systemOverrideMutex;
std::optional<TimeZone> systemOverride;

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The zone as the system's zone files have it, so that Kelvo's days turn with the computer's
// clock; absent where the system has no such file or one ICU cannot follow.
std::unique_ptr<const icu::TimeZone> systemZone(std::string_view identifier) {
    const auto bytes = SystemZoneFolder::read(identifier);
    if (!bytes) return nullptr;
    try {
        return ZoneInfoRules::icuZone(identifier, ZoneInfoFile::parse(*bytes));
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

std::unique_ptr<const icu::TimeZone> icuOwnZone(std::string_view identifier) {
    const auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
    std::unique_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    if (!zone) return nullptr;
    icu::UnicodeString resolved;
    zone->getID(resolved);
    if (resolved == icu::UnicodeString(u"Etc/Unknown")) return nullptr;
    return zone;
}

}  // namespace

struct TimeZone::Shared {
    Shared(std::string identifier, std::unique_ptr<const icu::TimeZone> zone)
        : identifier(std::move(identifier)), zone(std::move(zone)) {}

    std::string identifier;
    std::unique_ptr<const icu::TimeZone> zone;
    mutable std::once_flag offsetsMade;
    mutable std::unique_ptr<const TimeZoneOffsets> offsets;
};

TimeZone::TimeZone(std::shared_ptr<const Shared> shared) : shared_(std::move(shared)) {}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (identifier.empty()) return std::nullopt;
    // Days name their zone and are read many times a second: each known zone is made once, its
    // file read once per run, so that every value of one identifier has the same rules (an
    // update of the system's zone files counts from the next start). ICU zones are only read
    // after construction, so one instance serves every thread. Only known zones are kept, and at
    // most a bounded number of them. Kept zones are never dropped, so each thread may remember
    // the last one it was handed without asking under the lock.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Shared>, std::less<>> known;
    constexpr std::size_t maximumKnown = 1024;
    thread_local std::shared_ptr<const Shared> lastKnown;
    if (lastKnown && lastKnown->identifier == identifier) return TimeZone(lastKnown);
    {
        std::lock_guard lock(mutex);
        if (const auto found = known.find(identifier); found != known.end()) {
            lastKnown = found->second;
            return TimeZone(found->second);
        }
    }
    // The system's data first; ICU's own for names the system lacks.
    std::unique_ptr<const icu::TimeZone> zone = systemZone(identifier);
    if (!zone) zone = icuOwnZone(identifier);
    if (!zone) return std::nullopt;
    auto shared = std::make_shared<const Shared>(std::string(identifier), std::move(zone));
    std::lock_guard lock(mutex);
    if (known.size() < maximumKnown) {
        // Another thread may have made the same zone meanwhile; the first one made is kept.
        shared = known.emplace(std::string(identifier), std::move(shared)).first->second;
        lastKnown = shared;
    }
    return TimeZone(std::move(shared));
}

const std::string& TimeZone::identifier() const {
    return shared_->identifier;
}

const icu::TimeZone& TimeZone::icuZone() const {
    return *shared_->zone;
}

const TimeZoneOffsets& TimeZone::offsets() const {
    std::call_once(shared_->offsetsMade,
                   [&] { shared_->offsets = std::make_unique<const TimeZoneOffsets>(*shared_->zone); });
    return *shared_->offsets;
}

bool TimeZone::operator==(const TimeZone& other) const {
    return shared_ == other.shared_ || shared_->identifier == other.shared_->identifier;
}

TimeZone TimeZone::utc() {
    static const TimeZone zone = *named("UTC");
    return zone;
}

TimeZone TimeZone::system() {
    {
        std::lock_guard lock(systemOverrideMutex);
        if (systemOverride) return *systemOverride;
    }
    std::unique_ptr<icu::TimeZone> detected(icu::TimeZone::detectHostTimeZone());
    if (!detected) return utc();
    icu::UnicodeString id;
    detected->getID(id);
    return named(utf8(id)).value_or(utc());
}

int TimeZone::secondsFromGMT(Date date) const {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    shared_->zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

TimeZone::ScopedSystemOverride::ScopedSystemOverride(TimeZone zone) {
    std::lock_guard lock(systemOverrideMutex);
    previous_ = std::exchange(systemOverride, std::move(zone));
}

TimeZone::ScopedSystemOverride::~ScopedSystemOverride() {
    std::lock_guard lock(systemOverrideMutex);
    systemOverride = std::move(previous_);
}

}  // namespace kelvo

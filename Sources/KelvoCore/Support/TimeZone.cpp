#include "KelvoCore/Support/TimeZone.hpp"

#include <map>
#include <mutex>
#include <utility>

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

}  // namespace

TimeZone::TimeZone(std::string identifier, std::shared_ptr<const icu::TimeZone> zone)
    : identifier_(std::move(identifier)), zone_(std::move(zone)) {}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (identifier.empty()) return std::nullopt;
    // Days name their zone and are read many times a second: each known zone is made once. ICU
    // zones are only read after construction, so one instance serves every thread. Only zones
    // ICU knows are kept, and at most a bounded number of them.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const icu::TimeZone>, std::less<>> known;
    constexpr std::size_t maximumKnown = 1024;
    {
        std::lock_guard lock(mutex);
        if (const auto found = known.find(identifier); found != known.end()) {
            return TimeZone(found->first, found->second);
        }
    }
    const auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
    std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    if (!zone) return std::nullopt;
    icu::UnicodeString resolved;
    zone->getID(resolved);
    if (resolved == icu::UnicodeString(u"Etc/Unknown")) return std::nullopt;
    {
        std::lock_guard lock(mutex);
        if (known.size() < maximumKnown) known.emplace(std::string(identifier), zone);
    }
    return TimeZone(std::string(identifier), std::move(zone));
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
    zone_->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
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

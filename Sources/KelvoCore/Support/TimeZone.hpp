#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "KelvoCore/Support/Date.hpp"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace kelvo {

class TimeZoneOffsets;

// A time zone named by its IANA identifier. Two zones are equal when their identifiers are. Its
// rules are the system's (its compiled zone files, which its clock follows), else ICU's own for a
// name the system lacks; ICU's calendars and formats in the zone read the same rules.
class TimeZone {
public:
    // Absent for identifiers neither knows (ICU itself would quietly answer with GMT).
    static std::optional<TimeZone> named(std::string_view identifier);
    static TimeZone utc();
    // The computer's zone, unless a test has put another one in its place. Read by the platform
    // and service layers only; the rest of the core is handed the zone.
    static TimeZone system();

    const std::string& identifier() const;
    int secondsFromGMT(Date date) const;
    const icu::TimeZone& icuZone() const;
    // The zone's transitions as a table, made on first use and shared by every copy.
    const TimeZoneOffsets& offsets() const;

    bool operator==(const TimeZone& other) const;

    // Puts another zone in place of the computer's for its scope (tests).
    class ScopedSystemOverride;

private:
    struct Shared;
    explicit TimeZone(std::shared_ptr<const Shared> shared);

    // One state per known zone: copying a zone copies a pointer.
    std::shared_ptr<const Shared> shared_;
};

class TimeZone::ScopedSystemOverride {
public:
    explicit ScopedSystemOverride(TimeZone zone);
    ~ScopedSystemOverride();
    ScopedSystemOverride(const ScopedSystemOverride&) = delete;
    ScopedSystemOverride& operator=(const ScopedSystemOverride&) = delete;

private:
    std::optional<TimeZone> previous_;
};

}  // namespace kelvo

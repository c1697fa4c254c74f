#pragma once

#include <memory>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RuleBasedTimeZone;
U_NAMESPACE_END

namespace kelvo {

struct ZoneInfoFile;

// A zone file of the system as ICU rules, so that ICU's calendars and formats read the offsets
// the system's clock reads.
class ZoneInfoRules {
public:
    ZoneInfoRules() = delete;

    // The file's transitions under this identifier, followed by its footer's rule after the last
    // one, as a zone whose copies share them (SharedRulesTimeZone). Throws std::invalid_argument
    // for a footer that cannot be read or given to ICU.
    static std::unique_ptr<icu::RuleBasedTimeZone> icuZone(std::string_view identifier, const ZoneInfoFile& file);
};

}  // namespace kelvo

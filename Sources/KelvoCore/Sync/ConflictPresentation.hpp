#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/ConflictVersionSummary.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

// What the conflict view shows of each competing version of a day.
class ConflictPresentation {
public:
    // One summary per candidate, in candidate order. Dates are computed in `timeZone` from `now`,
    // read anew for each version; repetition labels of versions without a zone of their own in
    // `systemTimeZone`. A version is local when its device id is `localDeviceID`.
    static std::vector<ConflictVersionSummary> summaries(const ConflictGroup& group, const std::function<Date()>& now,
                                                         const TimeZone& timeZone, const TimeZone& systemTimeZone,
                                                         const std::string& localDeviceID);

    // Labels of the field groups in which the version at `index` differs from at least one other
    // version, in group order. Empty for fewer than two versions and for an index that names none.
    static std::vector<std::string> differingFields(std::int64_t index, const std::vector<EventSyncPayload>& payloads);
};

}  // namespace kelvo

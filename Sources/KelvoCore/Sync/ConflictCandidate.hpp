#pragma once

#include <string>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

// One competing version of a day in conflict: an effective tip of its history and its content.
struct ConflictCandidate {
    UUID revisionID;
    EventSyncPayload payload;
    std::string deviceID;
    Date createdAt;
};

}  // namespace kelvo

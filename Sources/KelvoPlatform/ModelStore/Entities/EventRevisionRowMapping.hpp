#pragma once

#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// Between the core's revision and a row of the EventRevision entity (schema versions 5 to 8).
struct EventRevisionRowMapping {
    static EventRevision revision(const ModelObject& row);
    static void write(const EventRevision& revision, ModelObject& row);
};

}  // namespace kelvo

#pragma once

#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// Between the core's attachment and a row of the EventAttachment entity (schema version 8).
struct EventAttachmentRowMapping {
    // Reads the bytes from the store.
    static EventAttachment attachment(const ModelObject& row);
    static void write(const EventAttachment& attachment, ModelObject& row);
};

}  // namespace kelvo

/*
 * Builds an attachment whose hash is computed from its own bytes, and describes its two stored
 * properties for the store's table.
 */
#include "KelvoCore/Model/EventAttachment.hpp"

#include "KelvoCore/Support/Digest.hpp"

namespace kelvo {

// The hash must read the bytes before they are moved out; contentHash_ being declared first
// guarantees it.
EventAttachment::EventAttachment(std::string content) : contentHash_(sha256Hex(content)), content_(std::move(content)) {}

const std::array<SchemaAttribute, 2>& EventAttachment::schemaMetadata() {
    using Type = SchemaAttribute::Type;
    static const std::array<SchemaAttribute, 2> attributes{{
        {"contentHash", Type::string, false, std::string(), false},
        {"content", Type::data, false, std::string(), true},
    }};
    return attributes;
}

}  // namespace kelvo

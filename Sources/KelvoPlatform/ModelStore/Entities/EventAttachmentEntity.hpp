#pragma once

#include <string>

#include "KelvoPlatform/ModelStore/AttributeKey.hpp"
#include "KelvoPlatform/ModelStore/EntityDescription.hpp"
#include "KelvoPlatform/ModelStore/FetchDescriptor.hpp"

namespace kelvo {

// Image bytes kept under their digest (schema version 8), as the core's EventAttachment declares
// them; the bytes are kept outside the row.
struct EventAttachmentEntity {
    static const EntityDescription& description();

    static constexpr AttributeKey<std::string> contentHash{0, "contentHash"};
    static constexpr AttributeKey<Blob> content{1, "content"};

    static FetchDescriptor all() { return {&description()}; }
    static FetchDescriptor withContentHash(const std::string& hash) {
        return {&description(), Predicate::equals(contentHash, hash)};
    }
};

}  // namespace kelvo

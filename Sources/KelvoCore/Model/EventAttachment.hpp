#pragma once

#include <array>
#include <string>
#include <utility>

#include "KelvoCore/Model/SchemaAttribute.hpp"

namespace kelvo {

// The content-addressed copy of a day's custom image: revisions and sync payloads name an image
// only by its hash, and the store keeps the bytes here under that hash. Two attachments of the
// same bytes are still two records; the store avoids making a second one.
class EventAttachment {
public:
    // Both properties at their initial values: empty text, empty data.
    EventAttachment() = default;
    // The bytes and their lower-case hexadecimal SHA-256.
    explicit EventAttachment(std::string content);

    const std::string& contentHash() const { return contentHash_; }
    void setContentHash(std::string contentHash) { contentHash_ = std::move(contentHash); }
    const std::string& content() const { return content_; }
    void setContent(std::string content) { content_ = std::move(content); }

    // The stored properties in order; the content is stored outside the row.
    static const std::array<SchemaAttribute, 2>& schemaMetadata();

private:
    std::string contentHash_;
    std::string content_;
};

}  // namespace kelvo

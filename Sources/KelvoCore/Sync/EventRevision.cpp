/*
 * Builds a revision record that holds its payload in encoded form and its resolved revision ids as
 * one comma-separated text. The full constructor writes both forms, and `payload` and
 * `resolvedRevisionIDs` decode them again on every call. The schema table describes the stored
 * attributes, with their types and defaults.
 */
#include "KelvoCore/Sync/EventRevision.hpp"

namespace kelvo {

// Each call draws two fresh random ids, so two revisions made this way share neither.
EventRevision::EventRevision(Date createdAt) : EventRevision(UUID::random(), UUID::random(), createdAt) {}

EventRevision::EventRevision(const UUID& revisionID, const UUID& eventID, Date createdAt)
    : revisionID_(revisionID), eventID_(eventID), createdAt_(createdAt) {}

EventRevision::EventRevision(const UUID& revisionID, const UUID& eventID, const std::optional<UUID>& parentRevisionID,
                             std::string deviceID, Date createdAt, const EventSyncPayload& payload,
                             const std::vector<UUID>& resolvedRevisionIDs)
    : revisionID_(revisionID),
      eventID_(eventID),
      parentRevisionID_(parentRevisionID),
      deviceID_(std::move(deviceID)),
      createdAt_(createdAt),
      payloadData_(EventSyncPayload::encode(payload)) {
    // The comma goes before each id but the first, so one id has no separator and an empty list
    // leaves the text empty. Order and repeats are kept.
    for (const UUID& id : resolvedRevisionIDs) {
        if (!resolvedRaw_.empty()) resolvedRaw_.push_back(',');
        resolvedRaw_ += id.uuidString();
    }
}

// Undecodable data gives an empty result; exceptions of other types still reach the caller.
std::optional<EventSyncPayload> EventRevision::payload() const {
    try {
        return EventSyncPayload::decode(payloadData_);
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

std::vector<UUID> EventRevision::resolvedRevisionIDs() const {
    std::vector<UUID> ids;
    std::string_view rest = resolvedRaw_;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        // A piece that doesn't parse is skipped, so one damaged entry doesn't lose the others.
        if (const auto id = UUID::parse(piece)) ids.push_back(*id);
        // The last piece has no comma after it; going on would add 1 to `npos`, wrap to 0 and
        // never shorten the rest.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ids;
}

const std::array<SchemaAttribute, 7>& EventRevision::schemaMetadata() {
    using Type = SchemaAttribute::Type;
    using Generated = SchemaAttribute::GeneratedDefault;
    // Built once on first use, so the returned reference stays valid for later callers.
    static const std::array<SchemaAttribute, 7> attributes{{
        {"revisionID", Type::uuid, false, Generated::randomUUID, false},
        {"eventID", Type::uuid, false, Generated::randomUUID, false},
        {"parentRevisionID", Type::uuid, true, std::monostate(), false},
        {"deviceID", Type::string, false, std::string(), false},
        {"createdAt", Type::date, false, Generated::currentTime, false},
        {"payloadData", Type::data, false, std::string(), false},
        {"resolvedRaw", Type::string, false, std::string(), false},
    }};
    return attributes;
}

}  // namespace kelvo

/*
 * Ties the attributes of the EventRevision entity to typed keys and ready-made fetches, so that a
 * row mapping or a filter names a key and gets its value type checked by the compiler.
 */
#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/AttributeKey.hpp"
#include "KelvoPlatform/ModelStore/EntityDescription.hpp"
#include "KelvoPlatform/ModelStore/FetchDescriptor.hpp"

namespace kelvo {

// One revision of a day's history, as the core's EventRevision declares it; the same shape in schema
// versions 5 to 8.
struct EventRevisionEntity {
    static const EntityDescription& description();

    // Each index has to stay the attribute's position in the description, since a predicate
    // carries the index and not the name.
    static constexpr AttributeKey<UUID> revisionID{0, "revisionID"};
    static constexpr AttributeKey<UUID> eventID{1, "eventID"};
    // The one optional key here, so the only one Predicate::isNull takes.
    static constexpr AttributeKey<std::optional<UUID>> parentRevisionID{2, "parentRevisionID"};
    static constexpr AttributeKey<std::string> deviceID{3, "deviceID"};
    static constexpr AttributeKey<Date> createdAt{4, "createdAt"};
    static constexpr AttributeKey<Blob> payloadData{5, "payloadData"};
    static constexpr AttributeKey<std::string> resolvedRaw{6, "resolvedRaw"};

    static FetchDescriptor all() { return {&description()}; }
    static FetchDescriptor withEventID(const UUID& id) { return {&description(), Predicate::equals(eventID, id)}; }
};

}  // namespace kelvo

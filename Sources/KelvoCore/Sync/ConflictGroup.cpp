/*
 * Builds the list of competing versions, either from ready candidates or by zipping parallel
 * lists, and splits it back into one list per field. The candidates are the only stored copy, so
 * the four getters build new vectors on each call, and entry i of each list belongs to candidate
 * i. Neither constructor sorts, so the order is the caller's.
 */
#include "KelvoCore/Sync/ConflictGroup.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace kelvo {
namespace {

// The member pointer picks the field, and its type fixes the element type of the result.
template <typename Field>
auto collect(const std::vector<ConflictCandidate>& candidates, Field field) {
    // Reading a field through a const reference yields a const reference type, which a vector
    // can't hold; decay leaves the plain value type.
    std::vector<std::decay_t<decltype(std::declval<const ConflictCandidate&>().*field)>> values;
    values.reserve(candidates.size());
    for (const ConflictCandidate& candidate : candidates) values.push_back(candidate.*field);
    return values;
}

}  // namespace

ConflictGroup::ConflictGroup(const UUID& eventID, std::vector<ConflictCandidate> candidates)
    : eventID(eventID), candidates(std::move(candidates)) {}

ConflictGroup::ConflictGroup(const UUID& eventID, const std::vector<EventSyncPayload>& tips,
                             const std::vector<UUID>& tipRevisionIDs, const std::vector<std::string>& deviceIDs,
                             const std::vector<Date>& createdAts)
    : eventID(eventID) {
    // With three tips, two revision ids and one device id, two candidates result, and the second
    // has an empty device id.
    const std::size_t count = std::min(tips.size(), tipRevisionIDs.size());
    candidates.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        candidates.push_back({
            .revisionID = tipRevisionIDs[index],
            .payload = tips[index],
            .deviceID = index < deviceIDs.size() ? deviceIDs[index] : std::string(),
            .createdAt = index < createdAts.size() ? createdAts[index] : Date::distantPast(),
        });
    }
}

std::vector<EventSyncPayload> ConflictGroup::tips() const {
    return collect(candidates, &ConflictCandidate::payload);
}

std::vector<UUID> ConflictGroup::tipRevisionIDs() const {
    return collect(candidates, &ConflictCandidate::revisionID);
}

std::vector<std::string> ConflictGroup::deviceIDs() const {
    return collect(candidates, &ConflictCandidate::deviceID);
}

std::vector<Date> ConflictGroup::createdAts() const {
    return collect(candidates, &ConflictCandidate::createdAt);
}

}  // namespace kelvo

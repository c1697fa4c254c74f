// The content fingerprint: every synced value of the store fed, in a fixed order, into one hash.

#include <algorithm>
#include <cstring>

#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

// Each value goes in behind its length, so that neighbouring values can never run into each other.
class FingerprintHasher {
public:
    void feed(std::string_view bytes) {
        const std::uint64_t length = bytes.size();
        char prefix[sizeof length];
        std::memcpy(prefix, &length, sizeof length);
        digest_.update(std::string_view(prefix, sizeof prefix));
        digest_.update(bytes);
    }
    void feed(const UUID& id) {
        const UUID::Bytes& bytes = id.bytes();
        feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // The first 8 bytes of the SHA-256.
    std::int64_t finish() {
        const std::string hex = digest_.finishHex();
        return static_cast<std::int64_t>(std::stoull(hex.substr(0, 16), nullptr, 16));
    }

private:
    Sha256 digest_;
};

// The rows in a stable ascending order of one attribute, each value read once.
template <typename Value>
std::vector<std::shared_ptr<ModelObject>> sortedBy(std::vector<std::shared_ptr<ModelObject>> rows,
                                                   AttributeKey<Value> key) {
    std::vector<std::pair<Value, std::size_t>> order;
    order.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) order.emplace_back(rows[index]->get(key), index);
    std::stable_sort(order.begin(), order.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<std::shared_ptr<ModelObject>> sorted;
    sorted.reserve(rows.size());
    for (const auto& entry : order) sorted.push_back(std::move(rows[entry.second]));
    return sorted;
}

}  // namespace

std::int64_t SyncStatusService::contentFingerprint(ModelContext& context) {
    FingerprintHasher hasher;
    const TimeZone systemTimeZone = TimeZone::system();

    // Byte order of ids is the order of their upper-case text.
    for (const auto& row : sortedBy(context.fetch(EventEntity::all()), EventEntity::id)) {
        const EventSyncPayload payload(EventRowMapping::event(*row, ImageBytes::included), false, systemTimeZone);
        hasher.feed(EventSyncPayload::imageHash(EventSyncPayload::encode(payload)));
    }

    if (RevisionStore::hasRevisions(context)) {
        for (const auto& row : sortedBy(context.fetch(EventRevisionEntity::all()), EventRevisionEntity::revisionID)) {
            hasher.feed(row->get(EventRevisionEntity::revisionID));
            hasher.feed(EventSyncPayload::imageHash(row->get(EventRevisionEntity::payloadData).bytes));
            hasher.feed(row->get(EventRevisionEntity::resolvedRaw));
        }
    }

    if (RevisionStore::hasAttachments(context)) {
        for (const auto& row : sortedBy(context.fetch(EventAttachmentEntity::all()), EventAttachmentEntity::contentHash)) {
            hasher.feed(row->get(EventAttachmentEntity::contentHash));
            hasher.feed(EventSyncPayload::imageHash(row->get(EventAttachmentEntity::content).bytes));
        }
    }
    return hasher.finish();
}

}  // namespace kelvo

// The content fingerprint: every synced value of the store fed, in a fixed order, into one hash.

#include "Kelvo/Services/Sync/ContentFingerprintRows.hpp"

#include <algorithm>
#include <cstring>

#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

// Each value goes in behind its length, so that neighbouring values can never run into each other.
void appendFed(std::string& fed, std::string_view bytes) {
    // Without the length, "ab" then "c" and "a" then "bc" would both feed "abc"; with it they feed
    // 2, "ab", 1, "c" and 1, "a", 2, "bc". The length goes in as 8 bytes in the machine's own byte
    // order.
    const std::uint64_t length = bytes.size();
    char prefix[sizeof length];
    std::memcpy(prefix, &length, sizeof length);
    fed.append(prefix, sizeof prefix);
    fed.append(bytes);
}

void appendFed(std::string& fed, const UUID& id) {
    const UUID::Bytes& bytes = id.bytes();
    appendFed(fed, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

template <typename Order>
void ContentFingerprintRows::Parts<Order>::put(std::int64_t key, Order order, std::string fed) {
    // The old entry goes first: emplace would not overwrite it, and under a changed order value it
    // would stay behind as a second part of the same row.
    erase(key);
    joined_.reset();
    byteCount_ += fed.size();
    // Copied here before the next line moves `order` away.
    orderOfKey_.emplace(key, order);
    fedInOrder_.emplace(std::pair(std::move(order), key), std::move(fed));
}

template <typename Order>
void ContentFingerprintRows::Parts<Order>::erase(std::int64_t key) {
    const auto found = orderOfKey_.find(key);
    if (found == orderOfKey_.end()) return;
    joined_.reset();
    // The order value kept for the key is needed to rebuild the sorted map's key. The find is not
    // checked, because put and erase change both maps together.
    const auto part = fedInOrder_.find(std::pair(found->second, key));
    byteCount_ -= part->second.size();
    fedInOrder_.erase(part);
    orderOfKey_.erase(found);
}

// `keys` must be ascending and without duplicates. What remains is then a subset of it, so equal
// sizes mean equal sets: holding 1, 2, 4 against stored 1, 4, 7 drops 2 and returns false, as two
// rows are held and three stored.
template <typename Order>
bool ContentFingerprintRows::Parts<Order>::keepOnly(const std::vector<std::int64_t>& keys) {
    // Collected first, since erasing inside the loop would invalidate its iterator.
    std::vector<std::int64_t> gone;
    for (const auto& [key, order] : orderOfKey_) {
        if (!std::binary_search(keys.begin(), keys.end(), key)) gone.push_back(key);
    }
    for (const std::int64_t key : gone) erase(key);
    return orderOfKey_.size() == keys.size();
}

template <typename Order>
const std::string& ContentFingerprintRows::Parts<Order>::joined() {
    if (!joined_) {
        joined_.emplace();
        // byteCount_ is the sum of the parts' sizes, so the appends below never reallocate.
        joined_->reserve(byteCount_);
        for (const auto& [order, fed] : fedInOrder_) *joined_ += fed;
    }
    return *joined_;
}

ContentFingerprintRows ContentFingerprintRows::read(ModelContext& context, const TimeZone& systemTimeZone) {
    ContentFingerprintRows rows;
    for (const EntityDescription* entity : entities(context)) {
        for (const auto& row : context.fetch(FetchDescriptor{entity})) rows.put(*row, systemTimeZone);
    }
    return rows;
}

// The order of this list does not shape the fingerprint, as each entity has its own part; an
// entity left out feeds nothing.
std::vector<const EntityDescription*> ContentFingerprintRows::entities(const ModelContext& context) {
    std::vector<const EntityDescription*> read{&EventEntity::description()};
    if (RevisionStore::hasRevisions(context)) read.push_back(&EventRevisionEntity::description());
    if (RevisionStore::hasAttachments(context)) read.push_back(&EventAttachmentEntity::description());
    return read;
}

void ContentFingerprintRows::put(const ModelObject& row, const TimeZone& systemTimeZone) {
    // Read before the entity is checked, so even a row that is then left out must already have its
    // persistent ID.
    const std::int64_t key = *row.persistentID();
    // Cleared for a row of another entity too; the joined bytes survive that, so the next
    // fingerprint only hashes them again.
    fingerprint_.reset();
    std::string fed;
    if (&row.entity() == &EventEntity::description()) {
        // The zone enters the encoded payload, so rows taken in under different zones must not be
        // mixed.
        const EventSyncPayload payload(EventRowMapping::event(row, ImageBytes::included), false, systemTimeZone);
        appendFed(fed, EventSyncPayload::imageHash(EventSyncPayload::encode(payload)));
        days_.put(key, row.get(EventEntity::id), std::move(fed));
    } else if (&row.entity() == &EventRevisionEntity::description()) {
        const UUID revisionID = row.get(EventRevisionEntity::revisionID);
        appendFed(fed, revisionID);
        appendFed(fed, EventSyncPayload::imageHash(row.get(EventRevisionEntity::payloadData).bytes));
        appendFed(fed, row.get(EventRevisionEntity::resolvedRaw));
        revisions_.put(key, revisionID, std::move(fed));
    } else if (&row.entity() == &EventAttachmentEntity::description()) {
        // A copy, so that it can be fed first and then moved into the order key. The content's own
        // hash is fed as well, so changed bytes count even under an unchanged stored hash.
        std::string contentHash = row.get(EventAttachmentEntity::contentHash);
        appendFed(fed, contentHash);
        appendFed(fed, EventSyncPayload::imageHash(row.get(EventAttachmentEntity::content).bytes));
        attachments_.put(key, std::move(contentHash), std::move(fed));
    }
}

bool ContentFingerprintRows::isFingerprinted(const ModelObject& row) {
    const EntityDescription* entity = &row.entity();
    return entity == &EventEntity::description() || entity == &EventRevisionEntity::description() ||
           entity == &EventAttachmentEntity::description();
}

// An entity that is neither days nor revisions is treated as attachments, so pass only one that
// isFingerprinted accepts.
bool ContentFingerprintRows::keepStoredRows(ModelContext& context, const EntityDescription& entity) {
    const std::vector<std::int64_t> keys = context.fetchRowKeys({&entity});
    fingerprint_.reset();
    if (&entity == &EventEntity::description()) return days_.keepOnly(keys);
    if (&entity == &EventRevisionEntity::description()) return revisions_.keepOnly(keys);
    return attachments_.keepOnly(keys);
}

// The first 8 bytes of the SHA-256 of everything fed.
std::int64_t ContentFingerprintRows::fingerprint() {
    if (!fingerprint_) {
        Sha256 digest;
        digest.update(days_.joined());
        digest.update(revisions_.joined());
        digest.update(attachments_.joined());
        // 16 hex digits are 8 bytes. They are parsed as unsigned because a first digit of 8 or
        // more exceeds the signed range; the cast then gives a negative number, ffffffffffffffff
        // becoming -1.
        fingerprint_ = static_cast<std::int64_t>(std::stoull(digest.finishHex().substr(0, 16), nullptr, 16));
    }
    return *fingerprint_;
}

// Reads every row anew and keeps none. ContentFingerprintCache must arrive at the same value,
// which holds because both take rows in through put.
std::int64_t SyncStatusService::contentFingerprint(ModelContext& context) {
    return ContentFingerprintRows::read(context, TimeZone::system()).fingerprint();
}

}  // namespace kelvo

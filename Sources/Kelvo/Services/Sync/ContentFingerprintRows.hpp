#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

// What each day, revision and attachment row feeds into the sync status's content fingerprint,
// by row key, kept in the order the fingerprint takes them: days by id, revisions by revision id,
// attachments by content hash, rows of an equal value in row-key order.
class ContentFingerprintRows {
public:
    // Every such row of the context's store as a fetch sees it now; throws what reading or encoding threw.
    static ContentFingerprintRows read(ModelContext& context, const TimeZone& systemTimeZone);
    // The entities whose rows it reads, in the context's schema.
    static std::vector<const EntityDescription*> entities(const ModelContext& context);

    // Takes in a stored row's current values; a row of another entity is left out.
    void put(const ModelObject& row, const TimeZone& systemTimeZone);
    // Whether the row is one of those the fingerprint reads.
    static bool isFingerprinted(const ModelObject& row);
    // Forgets the entity's rows that are no longer in the store; false when the store holds one of
    // its rows that was never taken in.
    bool keepStoredRows(ModelContext& context, const EntityDescription& entity);

    std::int64_t fingerprint();

private:
    // One entity's rows, each as the bytes it feeds, and all of them as fed, joined again only
    // after a change: walking every row costs more than hashing the joined bytes.
    template <typename Order>
    class Parts {
    public:
        void put(std::int64_t key, Order order, std::string fed);
        void erase(std::int64_t key);
        bool keepOnly(const std::vector<std::int64_t>& keys);
        const std::string& joined();

    private:
        std::map<std::pair<Order, std::int64_t>, std::string> fedInOrder_;
        std::unordered_map<std::int64_t, Order> orderOfKey_;
        std::size_t byteCount_ = 0;
        std::optional<std::string> joined_;
    };

    Parts<UUID> days_;
    Parts<UUID> revisions_;
    Parts<std::string> attachments_;
    std::optional<std::int64_t> fingerprint_;
};

}  // namespace kelvo

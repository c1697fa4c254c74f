/*
 * Turns a seed into a repeatable run of store changes. Six day ids are drawn up front, and every
 * nextWrite draws its numbers at once and returns a closure holding them by value. Nothing random
 * happens inside the closure, so one change can be replayed in several contexts. All draws share
 * one engine, so adding, removing or reordering a call shifts everything after it. The closure
 * leaves saving or rolling back to its caller.
 */
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "StoreTestSupport.hpp"

namespace kelvo::testing {

// Random changes of a few days' rows and histories, made alike in both copies: through the owner's
// context (saved, or left unsaved and rolled back), through a second connection as an import
// writes, and reconciliations at a clock that runs past the redaction age.
class RandomHistories {
public:
    explicit RandomHistories(unsigned seed) : random_(seed) {
        for (int index = 0; index < 6; ++index) days_.push_back(nextID());
    }

    UUID nextID() {
        UUID::Bytes bytes;
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random_() & 0xFF);
        // Sets the UUID version to 4 and the variant bits to binary 10, keeping the other bits:
        // 0xC7 becomes 0x47 in byte 6 and 0x87 in byte 8.
        bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
        return UUID(bytes);
    }
    // Gives 0 to count - 1; `count` must be above zero, as the remainder by zero is undefined.
    int pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }
    const UUID& someDay() { return days_[pick(static_cast<int>(days_.size()))]; }

    // One change, written into `context`.
    std::function<void(ModelContext&)> nextWrite(Date now) {
        // Every value is drawn even when the chosen kind ignores it, so each call uses up the same
        // number of draws.
        const UUID id = someDay();
        const UUID revisionID = nextID();
        const int kind = pick(7);
        const int variant = pick(4);
        const bool purged = pick(5) == 0;
        const int parentPick = pick(1000);
        return [=](ModelContext& context) {
            const auto history = context.fetch(EventRevisionEntity::withEventID(id));
            std::optional<UUID> parent;
            // A parentPick divisible by 4 leaves the revision without a parent, which can fork the
            // history. Otherwise it picks by position: 7 with three revisions gives index 1.
            // Copies agree on the parent only if their fetches return the same order.
            if (!history.empty() && parentPick % 4 != 0) {
                parent = history[static_cast<std::size_t>(parentPick) % history.size()]->get(EventRevisionEntity::revisionID);
            }
            Event content = day(id);
            content.setName("名 " + std::to_string(variant));
            if (variant == 3) content.setIconImageData("图 " + id.uuidString());
            const auto rows = context.fetch(EventEntity::withID(id));
            switch (kind) {
            case 0:
            case 1: {
                const EventRevision revision(revisionID, id, parent, "mac-" + std::to_string(variant), now,
                                             payloadOf(content, purged), {});
                insertRevision(context, revision);
                break;
            }
            case 2: {
                EventRevision unreadable(revisionID, id, now);
                unreadable.setPayloadData("{not json");
                insertRevision(context, unreadable);
                break;
            }
            case 3:
                insertDay(context, content);
                break;
            case 4:
                if (!rows.empty()) rows.front()->set(EventEntity::name, "改 " + std::to_string(variant));
                break;
            case 5:
                // The last day row goes first; a revision is deleted only when the day has no row,
                // and with neither nothing happens.
                if (!rows.empty()) context.deleteObject(rows.back());
                else if (!history.empty()) context.deleteObject(history.back());
                break;
            case 6: {
                auto attachment = ModelObject::make(EventAttachmentEntity::description());
                // The same string as the image of variant 3 for this day, so the attachment can
                // supply the image such a revision names.
                EventAttachmentRowMapping::write(EventAttachment("图 " + id.uuidString()), *attachment);
                context.insert(attachment);
                break;
            }
            }
        };
    }

private:
    std::mt19937 random_;
    std::vector<UUID> days_;
};

}  // namespace kelvo::testing

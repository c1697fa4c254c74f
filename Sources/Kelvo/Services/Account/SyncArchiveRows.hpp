#pragma once

#include <functional>

#include "Kelvo/Services/Account/SyncArchive.hpp"

namespace kelvo {

// Reads a store into archive rows one row at a time, in store order, so that only the row in hand
// (and its image) is ever held; and reads the values beside the rows from the neighbours.
class SyncArchiveRows {
public:
    SyncArchiveRows() = delete;

    // Every day, trashed ones included, with its image.
    static void events(ModelContext& context, const TimeZone& systemTimeZone,
                       const std::function<void(SyncArchive::EventRow&&)>& take);
    // Nothing when the store's schema has no such entity.
    static void revisions(ModelContext& context, const std::function<void(SyncArchive::RevisionRow&&)>& take);
    static void attachments(ModelContext& context, const std::function<void(SyncArchive::AttachmentRow&&)>& take);

    // An archive without rows: the pinned id, the carried settings that have a value (registered
    // defaults count) and the encoded theme library, whose errors pass through.
    static SyncArchive header(const SyncArchive::Environment& environment);
};

}  // namespace kelvo

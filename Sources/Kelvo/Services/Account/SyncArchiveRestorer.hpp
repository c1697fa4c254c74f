#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Kelvo/Services/Account/SyncArchive.hpp"

namespace kelvo {

// Puts archive rows into an empty store, one at a time, with the restore's rules and errors: a
// version this build reads, a theme library that decodes, a target without days, attachments
// whose content matches their hash. Rows are inserted as they come; nothing is saved until asked.
class SyncArchiveRestorer {
public:
    // Checks the version, the library and the target before anything is inserted. Throws
    // EventValidationError, the library's decoding errors and the store's.
    SyncArchiveRestorer(ModelContext& context, std::int64_t version, const std::optional<std::string>& customThemes);

    void event(const SyncArchive::EventRow& row);
    void revision(const SyncArchive::RevisionRow& row);
    // Throws "完整归档附件校验失败" when the content does not hash to the row's hash exactly.
    void attachment(const SyncArchive::AttachmentRow& row);

    std::int64_t eventCount() const { return eventCount_; }
    std::int64_t revisionCount() const { return revisionCount_; }
    // About how many bytes the rows inserted since the last save hold.
    std::size_t unsavedBytes() const { return unsavedBytes_; }
    void save();

private:
    ModelContext& context_;
    std::int64_t eventCount_ = 0;
    std::int64_t revisionCount_ = 0;
    std::size_t unsavedBytes_ = 0;
};

}  // namespace kelvo

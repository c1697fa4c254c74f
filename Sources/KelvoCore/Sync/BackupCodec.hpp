#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/BackupEvent.hpp"
#include "KelvoCore/Sync/BackupFile.hpp"

namespace kelvo {

// Backup documents to bytes and back under fixed limits. Its own refusals are
// EventValidationError; errors of the JSON reader and writer pass through unchanged.
class BackupCodec {
public:
    BackupCodec() = delete;

    // 32 MiB, for writing and reading alike.
    static constexpr std::size_t maxBytes = 32 * 1024 * 1024;
    static constexpr std::size_t maxEvents = 10'000;

    // Pretty-printed JSON with sorted keys and ISO 8601 dates.
    static std::string encode(const BackupFile& file);
    // Reads at most `maxBytes`, accepts versions 1 and 2 and at most `maxEvents` records, and
    // validates every record (see BackupEvent::validate); one failing record fails the whole
    // document. Members it does not read are never built, and a document whose read members
    // would take more than four times `maxBytes` of memory fails as corrupt JSON.
    static BackupFile decode(std::string_view bytes, const TimeZone& systemTimeZone);

    // The records to import: those whose ids are not in `existingIDs`, and of records sharing an
    // id only the first, in document order.
    static std::vector<BackupEvent> newEvents(const BackupFile& file, const std::unordered_set<UUID>& existingIDs);
};

}  // namespace kelvo

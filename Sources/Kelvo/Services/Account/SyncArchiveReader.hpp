#pragma once

#include <functional>
#include <istream>
#include <string_view>

#include "Kelvo/Services/Account/SyncArchive.hpp"

namespace kelvo {

// Reads an archive document in one streaming pass, handing each row over as soon as it is read,
// so a document of any size costs the memory of one row. Applies every reading rule: the core
// reader's nesting limit, required keys and types, UUIDs, strict Base64; unknown keys are skipped
// unbuilt, and nothing missing is filled in. Throws json::DecodingError.
class SyncArchiveReader {
public:
    SyncArchiveReader() = delete;

    struct Rows {
        std::function<void(SyncArchive::EventRow&&)> event;
        std::function<void(SyncArchive::RevisionRow&&)> revision;
        std::function<void(SyncArchive::AttachmentRow&&)> attachment;
    };

    // Gives the archive without its rows, which went to `rows`.
    static SyncArchive read(std::string_view bytes, const Rows& rows);
    static SyncArchive read(std::istream& stream, const Rows& rows);
};

}  // namespace kelvo

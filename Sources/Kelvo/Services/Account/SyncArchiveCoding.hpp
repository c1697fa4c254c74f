#pragma once

#include <string>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// The JSON of the archive's rows and values, shared by the writer and the reader: UUIDs in upper
// case, dates as seconds since 2001 (a whole number without a fraction, as the standard encoder
// writes it), bytes as padded Base64, absent optionals left out and read back from a missing key or
// null.
class SyncArchiveCoding {
public:
    SyncArchiveCoding() = delete;

    static json::Value date(Date date);
    static json::Value bytes(const std::string& bytes);
    // Strict Base64; the empty text is the empty bytes.
    static std::string readBytes(const json::Value& value, const json::Path& path);

    static json::Value eventRow(const SyncArchive::EventRow& row);
    static json::Value revisionRow(const SyncArchive::RevisionRow& row);
    static json::Value attachmentRow(const SyncArchive::AttachmentRow& row);

    static SyncArchive::EventRow readEventRow(const json::Value& value, const std::string& path);
    static SyncArchive::RevisionRow readRevisionRow(const json::Value& value, const std::string& path);
    static SyncArchive::AttachmentRow readAttachmentRow(const json::Value& value, const std::string& path);
};

}  // namespace kelvo

#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace kelvo {

// Whole-file writes that a reader never sees half done.
class AtomicFile {
public:
    AtomicFile() = delete;

    // Writes the bytes to a new file in the same folder (mode 0600), flushes it to the disk and
    // renames it over `file`, so a reader sees the old bytes or the new ones, never a part. The
    // folder must exist. On failure `file` is untouched and the temporary file is gone; the error
    // tells why (ENOSPC for a full disk, and so on).
    static std::error_code write(const std::filesystem::path& file, std::string_view bytes);
};

}  // namespace kelvo

#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvo {

// Whole-file reads and writes of files that another program of the user may change at any
// time. Failures throw FileError.
class SharedFile {
public:
    SharedFile() = delete;

    // The bytes of a regular file (a link to one is followed). Anything else, such as a FIFO or
    // a device, is refused without waiting on it; a file over `limit` bytes is refused as too
    // large, and at most `limit` + 1 bytes are ever read, whatever size the file claims.
    static std::string read(const std::filesystem::path& file, std::size_t limit);

    // Writes a new file in the same folder (mode 0600), flushes it and renames it over `file`, so
    // a reader sees the old bytes or the new ones, never a part. The folder must exist. On
    // failure `file` is untouched and the temporary file is gone.
    static void write(const std::filesystem::path& file, std::string_view bytes);
};

}  // namespace kelvo

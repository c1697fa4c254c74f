#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "KelvoFiles/FileDescriptor.hpp"

namespace kelvo {

// A new file written piece by piece, for data too large to hold whole, that has reached the disk
// once `finish` returns. Publishing it (a rename of the file or of its folder) is the caller's step.
class DurableFile {
public:
    // Creates `file` with mode 0600; a file already there is refused (EEXIST), never reused.
    explicit DurableFile(const std::filesystem::path& file);
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Why the file could not be made; nothing else works then.
    const std::error_code& openError() const { return openError_; }

    // Buffers the bytes, writing them out in large pieces.
    std::error_code append(std::string_view bytes);
    // Writes what is buffered, flushes the file to the disk and closes it.
    std::error_code finish();

    // Flushes a folder's entries (new names, renames) to the disk.
    static std::error_code syncFolder(const std::filesystem::path& folder);

private:
    static constexpr std::size_t bufferLimit = 1 << 20;

    std::error_code flushBuffer();

    FileDescriptor descriptor_;
    std::error_code openError_;
    std::string buffer_;
};

}  // namespace kelvo

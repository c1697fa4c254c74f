#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <type_traits>

namespace kelvo {

// What a bounded read refuses although the system would have read it.
enum class RegularFileError {
    notRegularFile = 1,  // a FIFO, a device, a folder …
    tooLarge,            // more bytes than the reader's limit
};

const std::error_category& regularFileCategory();
std::error_code make_error_code(RegularFileError error);

// Whole-file reads of files that another program of the user may change or swap at any time.
class RegularFile {
public:
    RegularFile() = delete;

    // The bytes, or else an error: the system's (ENOENT, EACCES …) or a RegularFileError.
    struct Contents {
        std::string bytes;
        std::error_code error;
    };

    // The bytes of a regular file (a link to one is followed). Anything else, such as a FIFO or
    // a device, is refused without waiting on it; a file over `limit` bytes is refused as too
    // large, and at most `limit` + 1 bytes are ever read, whatever size the file claims.
    static Contents read(const std::filesystem::path& file, std::size_t limit);

    // Hands the file's lines, without their "\n", to `onLine` in order, holding at most one line
    // in memory; `terminated` is false only for a last line that has no "\n" (still being
    // written). A line over `lineLimit` bytes or a file over `fileLimit` bytes stops the read as
    // too large, after the lines before it were handed over. Same refusals as `read`.
    using LineHandler = std::function<void(std::string_view line, bool terminated)>;
    static std::error_code readLines(const std::filesystem::path& file, std::size_t lineLimit, std::size_t fileLimit,
                                     const LineHandler& onLine);
};

}  // namespace kelvo

template <>
struct std::is_error_code_enum<kelvo::RegularFileError> : std::true_type {};

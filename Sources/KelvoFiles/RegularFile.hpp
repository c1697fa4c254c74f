#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <type_traits>

#include "KelvoFiles/FileDescriptor.hpp"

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
    // The same of a file already open for reading (opened with O_NONBLOCK, as above).
    static Contents read(const FileDescriptor& opened, std::size_t limit);

    // Hands the file's lines, without their "\n", to `onLine` in order, holding at most one line
    // in memory; `terminated` is false only for a last line that has no "\n" (still being
    // written). A line over `lineLimit` bytes or a file over `fileLimit` bytes stops the read as
    // too large, after the lines before it were handed over. Same refusals as `read`.
    using LineHandler = std::function<void(std::string_view line, bool terminated)>;
    static std::error_code readLines(const std::filesystem::path& file, std::size_t lineLimit, std::size_t fileLimit,
                                     const LineHandler& onLine);

    // A place in a file of lines: a byte offset at the start of a line, in the file with this
    // device and inode.
    struct LinePlace {
        std::uint64_t offset = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    // As readLines, but from `from` when the file is still the one it names, at least that long,
    // and the byte before it ends a line; from the start otherwise (a file replaced or cut). `start`
    // receives the place the lines handed over begin at. `fileLimit` bounds the bytes from there.
    static std::error_code readLinesFrom(const std::filesystem::path& file, const LinePlace& from, std::size_t lineLimit,
                                         std::size_t fileLimit, const LineHandler& onLine, LinePlace& start);

    // A line as a scan hands it over: where it begins, how many bytes it has without its "\n", and
    // its text, cut to the scan's line limit when longer (`cut`).
    struct Line {
        std::string_view text;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool terminated = true;
        bool cut = false;
    };
    // Returns false to end the scan after this line.
    using ScanHandler = std::function<bool(const Line& line)>;
    // As readLinesFrom, for files of any size read a part at a time: no line or file is too large,
    // a long line costs at most `lineLimit` bytes of memory, and the handler may end the scan.
    static std::error_code scanLinesFrom(const std::filesystem::path& file, const LinePlace& from, std::size_t lineLimit,
                                         const ScanHandler& onLine, LinePlace& start);
    static std::error_code scanLinesFrom(const FileDescriptor& opened, const LinePlace& from, std::size_t lineLimit,
                                         const ScanHandler& onLine, LinePlace& start);
};

}  // namespace kelvo

template <>
struct std::is_error_code_enum<kelvo::RegularFileError> : std::true_type {};

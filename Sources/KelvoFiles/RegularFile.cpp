/*
 * Reads regular files within set bounds, either whole or line by line, while they may be growing
 * or being replaced. Both ways check the type on the open descriptor and treat the reported size
 * as a first hint, counting the bytes that really arrive. The line readers all pass through
 * `placeAt`, which picks the starting offset, and then `scanLines`, which cuts the stream into
 * lines; they differ in whether a long line is an error or is cut, and in whether the handler can
 * stop the scan.
 */
#include "KelvoFiles/RegularFile.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoFiles/FileDescriptor.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {
namespace {

class RegularFileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "kelvo.regular-file"; }
    std::string message(int value) const override {
        switch (static_cast<RegularFileError>(value)) {
            case RegularFileError::notRegularFile: return "not a regular file";
            case RegularFileError::tooLarge: return "over the size limit";
        }
        return "unknown refusal";
    }
};

}  // namespace

const std::error_category& regularFileCategory() {
    // Error categories compare by address, so every code has to refer to this one object.
    static const RegularFileCategory category;
    return category;
}

std::error_code make_error_code(RegularFileError error) {
    return std::error_code(static_cast<int>(error), regularFileCategory());
}

RegularFile::Contents RegularFile::read(const std::filesystem::path& file, std::size_t limit) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type is checked on the
    // open descriptor, so the file cannot be swapped between the check and the read.
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!descriptor.isOpen()) return {{}, lastSystemError()};
    return read(descriptor, limit);
}

RegularFile::Contents RegularFile::read(const FileDescriptor& descriptor, std::size_t limit) {
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) return {{}, lastSystemError()};
    if (!S_ISREG(status.st_mode)) return {{}, RegularFileError::notRegularFile};
    if (static_cast<std::uintmax_t>(status.st_size) > limit) return {{}, RegularFileError::tooLarge};

    // The file may grow after its size was taken: read until its end, but never more than one
    // byte past the limit.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        // The buffer starts one byte larger than the reported size, so an unchanged file leaves
        // room for the read that returns 0 at its end. A full buffer therefore means growth: with
        // a size of 100 and a limit of 1,000 it goes from 101 bytes to 1,001, and if that fills up
        // too, the file is over the limit.
        if (filled == bytes.size()) {
            if (bytes.size() > limit) return {{}, RegularFileError::tooLarge};
            bytes.resize(std::min(limit + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t count = ::read(descriptor.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return {{}, lastSystemError()};
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    if (bytes.size() > limit) return {{}, RegularFileError::tooLarge};
    return {std::move(bytes), {}};
}

std::error_code RegularFile::readLines(const std::filesystem::path& file, std::size_t lineLimit,
                                       std::size_t fileLimit, const LineHandler& onLine) {
    // A default place has offset 0, which `placeAt` takes as the start of the file; the place it
    // reports back is not needed here.
    LinePlace start;
    return readLinesFrom(file, {}, lineLimit, fileLimit, onLine, start);
}

namespace {

// Only opens; a failure or a wrong file type is reported by `placeAt`.
int openForLines(const std::filesystem::path& file) { return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }

// Places the opened file at `from` when that place still holds (see readLinesFrom).
std::error_code placeAt(const FileDescriptor& descriptor, const RegularFile::LinePlace& from, RegularFile::LinePlace& start,
                        std::uint64_t& size) {
    if (!descriptor.isOpen()) return lastSystemError();
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) return lastSystemError();
    if (!S_ISREG(status.st_mode)) return RegularFileError::notRegularFile;
    size = static_cast<std::uint64_t>(status.st_size);
    // Set before `from` is judged, so the caller learns the identity of the file now open even
    // when its old place no longer holds.
    start = {0, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    // In "ab\ncd\n" offset 3 is kept, since byte 2 is the line end, while offset 4 falls back to
    // 0. An offset equal to the size is kept as well and yields no lines until the file grows.
    if (from.offset > 0 && from.offset <= size && from.device == start.device && from.inode == start.inode) {
        char before = 0;
        if (::pread(descriptor.get(), &before, 1, static_cast<off_t>(from.offset - 1)) == 1 && before == '\n') {
            start.offset = from.offset;
        }
    }
    if (start.offset > 0 && ::lseek(descriptor.get(), static_cast<off_t>(start.offset), SEEK_SET) < 0) {
        return lastSystemError();
    }
    return {};
}

// Reads lines from the descriptor's position on. A line over `lineLimit` bytes ends the scan as
// too large unless `cutLongLines`, when its first `lineLimit` bytes are handed over.
std::error_code scanLines(const FileDescriptor& descriptor, std::uint64_t offset, std::size_t lineLimit,
                          std::size_t fileLimit, bool cutLongLines, const RegularFile::ScanHandler& onLine) {
    std::array<char, 64 * 1024> chunk{};
    std::string line;
    RegularFile::Line current{{}, offset, 0, true, false};
    std::size_t total = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return lastSystemError();
        }
        if (count == 0) break;
        total += static_cast<std::size_t>(count);
        // Counts bytes as they arrive, so growth after the size was taken is caught too.
        if (total > fileLimit) return RegularFileError::tooLarge;
        std::string_view rest(chunk.data(), static_cast<std::size_t>(count));
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view segment = rest.substr(0, end);
            // Counts the full length even when the text is cut, because the next line's offset is
            // computed from it.
            current.length += segment.size();
            if (line.size() + segment.size() > lineLimit) {
                if (!cutLongLines) return RegularFileError::tooLarge;
                // `line` never exceeds `lineLimit`, so the subtraction cannot wrap. With a limit
                // of 4, "abcdefg" is kept as "abcd" with length 7; once the limit is reached,
                // further segments of the line add nothing to the text.
                line.append(segment.substr(0, lineLimit - line.size()));
                current.cut = true;
            } else {
                line.append(segment);
            }
            // The line goes on in the next chunk, so `line` and `current` carry over to the next
            // read.
            if (end == std::string_view::npos) break;
            // A view into `line`, which is reused for the next line: a handler that wants the text
            // after it returns must copy it.
            current.text = line;
            if (!onLine(current)) return {};
            // The extra 1 steps over the "\n": a line at offset 10 with length 7 is followed by
            // one at 18.
            current = {{}, current.offset + current.length + 1, 0, true, false};
            line.clear();
            rest.remove_prefix(end + 1);
        }
    }
    // Tests the length and not the text, which is empty under a `lineLimit` of 0. A file that ends
    // in "\n" has nothing left here, so no empty last line is reported.
    if (current.length > 0) {
        current.text = line;
        current.terminated = false;
        onLine(current);
    }
    return {};
}

}  // namespace

std::error_code RegularFile::readLinesFrom(const std::filesystem::path& file, const LinePlace& from,
                                           std::size_t lineLimit, std::size_t fileLimit, const LineHandler& onLine,
                                           LinePlace& start) {
    const FileDescriptor descriptor(openForLines(file));
    std::uint64_t size = 0;
    if (const std::error_code error = placeAt(descriptor, from, start, size)) return error;
    // Refuses before any line is handed over. The start is either 0 or at most `size`, so this
    // cannot wrap; a file of 1,000 bytes resumed at 900 passes a limit of 200.
    if (size - start.offset > fileLimit) return RegularFileError::tooLarge;
    return scanLines(descriptor, start.offset, lineLimit, fileLimit, false, [&onLine](const Line& line) {
        onLine(line.text, line.terminated);
        return true;
    });
}

std::error_code RegularFile::scanLinesFrom(const std::filesystem::path& file, const LinePlace& from, std::size_t lineLimit,
                                           const ScanHandler& onLine, LinePlace& start) {
    const FileDescriptor descriptor(openForLines(file));
    return scanLinesFrom(descriptor, from, lineLimit, onLine, start);
}

std::error_code RegularFile::scanLinesFrom(const FileDescriptor& descriptor, const LinePlace& from, std::size_t lineLimit,
                                           const ScanHandler& onLine, LinePlace& start) {
    std::uint64_t size = 0;
    if (const std::error_code error = placeAt(descriptor, from, start, size)) return error;
    // The largest possible limit leaves the total unbounded in practice, and `true` has long lines
    // cut instead of refused.
    return scanLines(descriptor, start.offset, lineLimit, std::numeric_limits<std::size_t>::max(), true, onLine);
}

}  // namespace kelvo

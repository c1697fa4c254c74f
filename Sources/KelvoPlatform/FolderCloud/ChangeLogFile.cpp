#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"

#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/FileDescriptor.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {
namespace {

void take(ChangeLogFile::Reading& reading, std::string_view line, std::int64_t afterSeq, std::uint64_t offset) {
    if (reading.waiting) return;
    if (auto entry = ChangeLogEntry::parse(line)) {
        reading.lastSeq = std::max(reading.lastSeq, entry->seq);
        if (entry->seq > afterSeq) {
            reading.entries.push_back(std::move(*entry));
            reading.entryOffsets.push_back(offset);
        }
        reading.end.offset = offset + line.size() + 1;
        return;
    }
    const auto seq = ChangeLogEntry::seqOf(line);
    if (!seq) {
        reading.waiting = true;
        return;
    }
    reading.lastSeq = std::max(reading.lastSeq, *seq);
    if (*seq > afterSeq) ++reading.refusedLines;
    reading.end.offset = offset + line.size() + 1;
}

// The length of the file up to and with its last "\n".
std::optional<off_t> lengthOfWholeLines(int descriptor, off_t size) {
    char buffer[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const ssize_t count = ::pread(descriptor, buffer, static_cast<std::size_t>(end - start), start);
        if (count != end - start) return std::nullopt;
        for (ssize_t index = count - 1; index >= 0; --index) {
            if (buffer[index] == '\n') return start + index + 1;
        }
        end = start;
    }
    return 0;
}

}  // namespace

ChangeLogFile::Reading ChangeLogFile::read(const std::filesystem::path& file, std::int64_t afterSeq) {
    return read(file, afterSeq, {});
}

ChangeLogFile::Reading ChangeLogFile::read(const std::filesystem::path& file, std::int64_t afterSeq, const Place& from) {
    Reading reading;
    std::optional<std::string> held;
    std::uint64_t heldOffset = 0;
    std::uint64_t offset = 0;
    RegularFile::LinePlace start;
    bool started = false;
    const RegularFile::LinePlace place{from.offset, from.device, from.inode};
    reading.error = RegularFile::readLinesFrom(file, place, maxLineBytes, maxFileBytes, [&](std::string_view line, bool terminated) {
        if (!started) {
            offset = start.offset;
            reading.end = {start.offset, start.device, start.inode};
            started = true;
        }
        if (held) take(reading, *held, afterSeq, heldOffset);
        held.reset();
        if (terminated) {
            held = std::string(line);
            heldOffset = offset;
            offset += line.size() + 1;
        } else if (!line.empty()) {
            reading.waiting = true;  // still being written or carried
        }
    }, start);
    if (!started) reading.end = {start.offset, start.device, start.inode};
    // The last whole line is taken only when it parses: a sync service may not have copied all of it.
    if (held) {
        if (ChangeLogEntry::seqOf(*held)) take(reading, *held, afterSeq, heldOffset);
        else reading.waiting = true;
    }
    return reading;
}

std::int64_t ChangeLogFile::highestSeq(const std::filesystem::path& file) { return tail(file).highestSeq; }

ChangeLogFile::Tail ChangeLogFile::tail(const std::filesystem::path& file) {
    Tail tail;
    RegularFile::readLines(file, maxLineBytes, maxFileBytes, [&](std::string_view line, bool terminated) {
        if (const auto seq = ChangeLogEntry::seqOf(line)) tail.highestSeq = std::max(tail.highestSeq, *seq);
        if (terminated) tail.lastLine = std::string(line);
    });
    return tail;
}

std::error_code ChangeLogFile::append(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    if (const std::error_code error = PrivateFolders::create(file.parent_path())) return error;
    FileDescriptor descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!descriptor.isOpen()) return lastSystemError();
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) return lastSystemError();
    if (!S_ISREG(status.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    const auto whole = lengthOfWholeLines(descriptor.get(), status.st_size);
    if (!whole) return std::make_error_code(std::errc::io_error);
    if (*whole != status.st_size && ::ftruncate(descriptor.get(), *whole) != 0) return lastSystemError();

    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    if (::lseek(descriptor.get(), *whole, SEEK_SET) < 0) return lastSystemError();
    if (const std::error_code error = descriptor.writeAll(bytes)) {
        // No half-written line is left for readers; the next append would cut it anyway.
        if (::ftruncate(descriptor.get(), *whole) != 0) return lastSystemError();
        return error;
    }
    if (::fsync(descriptor.get()) != 0) return lastSystemError();
    return descriptor.close();
}

std::error_code ChangeLogFile::compact(const std::filesystem::path& file) {
    std::map<std::string, std::string> latest;  // record name → line
    std::map<std::int64_t, std::string> bySeq;
    const Reading reading = read(file, 0);
    if (reading.error) return reading.error;
    for (const ChangeLogEntry& entry : reading.entries) latest[entry.record] = entry.line();
    for (const ChangeLogEntry& entry : reading.entries) {
        if (latest[entry.record] == entry.line()) bySeq[entry.seq] = entry.line();
    }
    std::string bytes;
    for (const auto& [seq, line] : bySeq) bytes += line + "\n";
    return AtomicFile::write(file, bytes);
}

}  // namespace kelvo

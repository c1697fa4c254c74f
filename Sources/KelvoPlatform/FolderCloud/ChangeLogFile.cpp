/*
 * Reads, extends and compacts a log of newline-terminated JSON lines that may be caught half
 * written or half copied. Both forms of read() scan forward, holding each whole line back until
 * the next begins, and sort it into entry, refused, already known or not readable yet. The
 * returned `end` moves only past lines that are settled, so passing it to the next read() neither
 * loses nor repeats one. append() first restores the rule that the file ends at a line end, and
 * compact() builds on read() and replaces its target in one step.
 */
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"

#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoFiles/FileDescriptor.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {
namespace {

// Records that a line is settled. The 1 is for its "\n": a line at offset 100 with length 20 moves
// `end` to 121. lastSeq is a maximum, so a lower seq further down cannot pull it back.
void step(ChangeLogFile::Reading& reading, std::int64_t seq, const RegularFile::Line& line) {
    if (!reading.firstSeq) reading.firstSeq = seq;
    reading.lastSeq = std::max(reading.lastSeq, seq);
    reading.end.offset = line.offset + line.length + 1;
}

// Takes one whole line into the reading; false once the reading ends at it.
bool take(ChangeLogFile::Reading& reading, const RegularFile::Line& line, std::int64_t afterSeq) {
    if (line.cut) {
        // Longer than any computer writes: no region still arriving, but nothing to apply either.
        ++reading.refusedLines;
        reading.end.offset = line.offset + line.length + 1;
        return true;
    }
    const auto seq = ChangeLogEntry::seqOf(line.text);
    if (!seq) {
        // `end` stays at this line's start, so the next read meets the line again.
        reading.waiting = true;
        return false;
    }
    // Known lines are stepped over too; otherwise `end` would stay before them and each later read
    // would scan them again.
    if (*seq <= afterSeq) {
        step(reading, *seq, line);
        return true;
    }
    if (auto entry = ChangeLogEntry::parse(line.text)) {
        reading.entries.push_back(std::move(*entry));
        reading.entryOffsets.push_back(line.offset);
    } else {
        ++reading.refusedLines;
    }
    step(reading, *seq, line);
    return true;
}

// The length of the file up to and with its last "\n".
std::optional<off_t> lengthOfWholeLines(int descriptor, off_t size) {
    // Searches backwards in blocks, so only the tail is normally read. For 10000 bytes the blocks
    // start at 5904, 1808 and 0.
    char buffer[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const ssize_t count = ::pread(descriptor, buffer, static_cast<std::size_t>(end - start), start);
        // A short read counts as a failure: guessing the length here would make append() cut off
        // good lines.
        if (count != end - start) return std::nullopt;
        for (ssize_t index = count - 1; index >= 0; --index) {
            if (buffer[index] == '\n') return start + index + 1;
        }
        end = start;
    }
    // No "\n" anywhere means the file is one torn line, and append() then empties it.
    return 0;
}

std::error_code scanLines(const ConfinedPath& file, const RegularFile::LinePlace& from,
                          const RegularFile::ScanHandler& onLine, RegularFile::LinePlace& start) {
    // O_NONBLOCK keeps the open from hanging on a FIFO put in the log's place; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const OpenedFile opened = file.open(O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (opened.error) return opened.error;
    return RegularFile::scanLinesFrom(opened.descriptor, from, ChangeLogFile::maxLineBytes, onLine, start);
}

}  // namespace

ChangeLogFile::Reading ChangeLogFile::read(const ConfinedPath& file, std::int64_t afterSeq) {
    return read(file, afterSeq, {});
}

ChangeLogFile::Reading ChangeLogFile::read(const ConfinedPath& file, std::int64_t afterSeq, const Place& from,
                                           std::size_t maxEntries) {
    Reading reading;
    // A whole line is taken once the next one begins: the last whole line is taken only when it
    // parses, since a sync service may not have copied all of it.
    std::optional<std::string> held;
    RegularFile::Line heldLine;
    // Settles the held line and tells whether to go on. `held` owns the text that take() looks at,
    // so it is released only afterwards.
    auto takeHeld = [&] {
        heldLine.text = *held;
        const bool goesOn = take(reading, heldLine, afterSeq);
        held.reset();
        return goesOn && reading.entries.size() < maxEntries;
    };
    RegularFile::LinePlace start;
    const RegularFile::LinePlace place{from.offset, from.device, from.inode};
    bool started = false;
    reading.error = scanLines(file, place, [&](const RegularFile::Line& line) {
        // `start` is where the scan really began, which need not be `from`. Device and inode are
        // set here once; later steps change only the offset.
        if (!started) {
            reading.end = {start.offset, start.device, start.inode};
            started = true;
        }
        // Comes before the check for a torn line, so the whole line in front of a torn one is
        // still taken.
        if (held && !takeHeld()) return false;
        if (!line.terminated) {
            reading.waiting = true;  // still being written or carried
            return false;
        }
        held = std::string(line.text);
        heldLine = line;
        return true;
    }, start);
    if (!started) reading.end = {start.offset, start.device, start.inode};
    // A line is still held only when the handler did not stop the scan, as when the file ends
    // right after its "\n". An over-long line needs no seq to be stepped past.
    if (held) {
        if (heldLine.cut || ChangeLogEntry::seqOf(*held)) takeHeld();
        else reading.waiting = true;
    }
    return reading;
}

// The handler returns false at once, so one line is scanned at most. A log that cannot be opened
// gives none, like one with an unreadable first line.
std::optional<std::int64_t> ChangeLogFile::firstSeq(const ConfinedPath& file) {
    std::optional<std::int64_t> seq;
    RegularFile::LinePlace start;
    scanLines(file, {}, [&](const RegularFile::Line& line) {
        if (line.terminated && !line.cut) seq = ChangeLogEntry::seqOf(line.text);
        return false;
    }, start);
    return seq;
}

std::int64_t ChangeLogFile::highestSeq(const ConfinedPath& file) { return tail(file).highestSeq; }

ChangeLogFile::Tail ChangeLogFile::tail(const ConfinedPath& file) {
    Tail tail;
    RegularFile::LinePlace start;
    scanLines(file, {}, [&](const RegularFile::Line& line) {
        if (line.cut) return true;
        if (const auto seq = ChangeLogEntry::seqOf(line.text)) tail.highestSeq = std::max(tail.highestSeq, *seq);
        if (line.terminated) tail.lastLine = std::string(line.text);
        return true;
    }, start);
    return tail;
}

// The lines must hold no "\n" of their own, as each is ended by one here. An empty list still
// repairs a torn end.
std::error_code ChangeLogFile::append(const ConfinedPath& file, const std::vector<std::string>& lines) {
    if (const std::error_code error = file.parent().createFolders()) return error;
    OpenedFile opened = file.open(O_RDWR | O_CREAT, S_IRUSR | S_IWUSR);
    if (opened.error) return opened.error;
    FileDescriptor& descriptor = opened.descriptor;
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) return lastSystemError();
    if (!S_ISREG(status.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    const auto whole = lengthOfWholeLines(descriptor.get(), status.st_size);
    if (!whole) return std::make_error_code(std::errc::io_error);
    // With 130 bytes and the last "\n" at offset 99, the file is cut to 100. Without this the
    // first new line would be glued to the torn one and both would be unreadable.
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
    // The close error is passed on too, so success covers the write, the flush and the close.
    return descriptor.close();
}

std::error_code ChangeLogFile::compact(const std::vector<ConfinedPath>& logs, const ConfinedPath& file) {
    std::map<std::string, std::pair<std::int64_t, std::string>> latest;  // record → seq and line
    for (const auto& log : logs) {
        const Reading reading = read(log, 0);
        if (reading.error) return reading.error;
        // Lines behind an unreadable one were not read, and a compacted file without them would
        // lose them, so nothing is written.
        if (reading.waiting) return std::make_error_code(std::errc::io_error);
        for (const ChangeLogEntry& entry : reading.entries) {
            auto& kept = latest[entry.record];
            // On an equal seq the line read later wins. A read after 0 gives only seqs above 0, so
            // the first entry of a record replaces the empty default.
            if (entry.seq >= kept.first) kept = {entry.seq, entry.line()};
        }
    }
    // Points into `latest`, which must not change from here on. Record A at 3 and 9 and B at 5
    // come out as B 5, then A 9.
    std::map<std::int64_t, const std::string*> bySeq;
    for (const auto& [record, kept] : latest) bySeq[kept.first] = &kept.second;
    std::string bytes;
    for (const auto& [seq, line] : bySeq) bytes += *line + "\n";
    return file.writeAtomically(bytes);
}

}  // namespace kelvo

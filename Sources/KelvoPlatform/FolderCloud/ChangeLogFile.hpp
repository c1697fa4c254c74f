#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "KelvoPlatform/FolderCloud/ChangeLogEntry.hpp"

namespace kelvo {

class ConfinedPath;

// A computer's changes.log: only its own computer appends to it; every other computer reads it.
class ChangeLogFile {
public:
    // No computer writes a longer line; one that is longer is refused and stepped past.
    static constexpr std::size_t maxLineBytes = 4 * 1024 * 1024;
    static constexpr std::size_t noLimit = static_cast<std::size_t>(-1);

    ChangeLogFile() = delete;

    // A place in a log: the byte offset of a line start, in the file with this device and inode.
    struct Place {
        std::uint64_t offset = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    struct Reading {
        std::vector<ChangeLogEntry> entries;  // after the given seq, in file order
        std::int64_t lastSeq = 0;             // the highest seq met, refused lines included
        std::size_t refusedLines = 0;         // whole lines with a seq that are no valid entry, or too long
        std::optional<std::int64_t> firstSeq;  // of the first line read, entry or refused
        // A line that is no entry yet (torn, zero-filled, still arriving) ended the reading: it and
        // every line after it are left for a later read.
        bool waiting = false;
        std::error_code error;  // the file could not be read (as far as it was)
        // Where each entry's line begins, and where the next read may go on: after the last line
        // taken or stepped past, at a line not readable yet.
        std::vector<std::uint64_t> entryOffsets;
        Place end;
    };

    // Entries with a seq above `afterSeq`, up to the first line that is not readable yet. A line
    // with a seq that still is no valid entry is refused for good and stepped past; a line without
    // one may be a region a sync service has not filled in yet, so nothing after it is taken.
    static Reading read(const ConfinedPath& file, std::int64_t afterSeq);
    // The same, going on from a place an earlier reading ended at (from the start when the file was
    // replaced or cut since), so a growing log costs what was added to it; it ends after
    // `maxEntries` entries, so memory is bounded by a batch however long the log.
    static Reading read(const ConfinedPath& file, std::int64_t afterSeq, const Place& from,
                        std::size_t maxEntries = noLimit);
    // The seq of the log's first line, when it has a readable one.
    static std::optional<std::int64_t> firstSeq(const ConfinedPath& file);

    // The highest seq of any line of the log, read past lines that are not readable: where this
    // computer's next line goes on, so that no seq is written twice.
    static std::int64_t highestSeq(const ConfinedPath& file);
    // That seq and the last whole line of the log (without its "\n"; none for a log without one),
    // in one reading.
    struct Tail {
        std::int64_t highestSeq = 0;
        std::optional<std::string> lastLine;
        bool operator==(const Tail&) const = default;
    };
    static Tail tail(const ConfinedPath& file);

    // Appends the lines in one write and flushes them to the disk. A last line without "\n" (the
    // computer was stopped in the middle of an append) is cut off first. The folder is made. A link
    // in place of the log or on the way to it is refused (ELOOP).
    static std::error_code append(const ConfinedPath& file, const std::vector<std::string>& lines);

    // Writes `file` (by rename) with only the latest line of each record of `logs`, read in order,
    // each with its seq, in seq order.
    static std::error_code compact(const std::vector<ConfinedPath>& logs, const ConfinedPath& file);
};

}  // namespace kelvo

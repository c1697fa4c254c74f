#include "KelvoPlatform/FolderCloud/DeviceLogReader.hpp"

#include <algorithm>
#include <optional>

#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"

namespace kelvo {
namespace {

// The files that hold the lines from `expected` on without a gap, in order; `gap` when a line
// after them is in no file here (not arrived yet, or removed by its writer after a snapshot).
struct Chain {
    std::vector<ConfinedPath> files;
    bool gap = false;
};

Chain chainFrom(const DeviceLogFolder& folder, const DeviceLogFolder::Listing& listing, std::int64_t expected) {
    Chain chain;
    for (const DeviceLogFolder::Segment& segment : listing.segments) {
        if (segment.lastSeq < expected) continue;
        if (segment.firstSeq > expected) {
            chain.gap = true;
            return chain;
        }
        chain.files.push_back(segment.file);
        expected = segment.lastSeq + 1;
    }
    if (!listing.hasOpenLog) return chain;
    const auto first = ChangeLogFile::firstSeq(folder.openLog());
    // The writer's open log begins after its last segment: one that begins before is a copy from
    // before the seal that a sync service kept, and its lines are all in the segment.
    if (first && !listing.segments.empty() && *first <= listing.segments.back().lastSeq) return chain;
    if (first && *first > expected) {
        chain.gap = true;
        return chain;
    }
    chain.files.push_back(folder.openLog());
    return chain;
}

}  // namespace

DeviceLogReader::Reading DeviceLogReader::read(const DeviceLogFolder& folder, std::int64_t afterSeq,
                                               const DeviceLogPlace& from, std::size_t maxLines) {
    Reading reading;
    reading.lastSeq = afterSeq;
    reading.end = from;
    const DeviceLogFolder::Listing listing = folder.list();
    reading.links = listing.links;
    Chain chain = chainFrom(folder, listing, afterSeq + 1);
    std::optional<std::int64_t> snapshotThrough;
    if (chain.files.empty() && listing.snapshot && listing.snapshot->throughSeq > afterSeq) {
        // The lines this reader needs next were removed: the snapshot holds what they left.
        snapshotThrough = listing.snapshot->throughSeq;
        Chain rest = chainFrom(folder, listing, *snapshotThrough + 1);
        chain.files = {listing.snapshot->file};
        chain.files.insert(chain.files.end(), rest.files.begin(), rest.files.end());
        chain.gap = rest.gap;
    }

    for (const auto& file : chain.files) {
        const std::string name = file.filename();
        const ChangeLogFile::Place start = name == from.file ? from.place : ChangeLogFile::Place{};
        ChangeLogFile::Reading part = ChangeLogFile::read(file, reading.lastSeq, start, maxLines - reading.lines.size());
        if (part.error == std::errc::no_such_file_or_directory) {
            reading.waiting = true;  // removed or replaced since the listing: read again later
            return reading;
        }
        if (part.error) {
            if (const auto link = file.firstLink()) reading.links.push_back(*link);  // came since the listing
            reading.error = part.error;
            return reading;
        }
        for (std::size_t index = 0; index < part.entries.size(); ++index) {
            reading.lines.push_back({std::move(part.entries[index]), {name, {part.entryOffsets[index], part.end.device, part.end.inode}}});
        }
        reading.refusedLines += part.refusedLines;
        reading.lastSeq = std::max(reading.lastSeq, part.lastSeq);
        reading.end = {name, part.end};
        if (part.waiting) {
            reading.waiting = true;
            return reading;
        }
        if (reading.lines.size() >= maxLines) {
            reading.batchFull = true;
            return reading;
        }
        if (snapshotThrough && file == listing.snapshot->file) reading.lastSeq = std::max(reading.lastSeq, *snapshotThrough);
    }
    reading.waiting = chain.gap;
    return reading;
}

}  // namespace kelvo

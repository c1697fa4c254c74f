/*
 * Manages one computer's log folder, where the seq ranges in the names of segments and snapshots
 * tell what each file covers. The class keeps nothing but the folder's path, so every call looks
 * at the disk again. list() sorts the files, and both highestSeq() and seal() rely on its order.
 * Sealing renames the open log, compacts it into a snapshot and only then removes files. Read
 * positions live apart from the logs, in a small JSON file.
 */
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {
namespace {

constexpr std::size_t maxPositionsBytes = 1024 * 1024;

// Takes the whole text or nothing: "12x", "-3", an empty text and a value past the 64-bit range
// all give none.
std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Zeros fill the number to 20 digits, so 42 and 107 sort as text in the same order as by value.
// The largest 64-bit value has 19 digits, so the buffer has room to spare.
std::string padded(std::int64_t seq) {
    char text[24];
    std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(seq));
    return text;
}

std::string segmentName(std::int64_t firstSeq, std::int64_t lastSeq) {
    return "segment-" + padded(firstSeq) + "-" + padded(lastSeq) + ".log";
}

std::string snapshotName(std::int64_t throughSeq) { return "snapshot-" + padded(throughSeq) + ".log"; }

// "segment-<first>-<last>.log" and "snapshot-<through>.log", and nothing else of those beginnings.
std::optional<std::pair<std::int64_t, std::int64_t>> segmentSeqs(const std::string& name) {
    if (!name.starts_with("segment-") || !name.ends_with(".log")) return std::nullopt;
    // 8 is the length of "segment-" and 12 adds that of ".log": "segment-5-9.log" has 15
    // characters, which leaves the 3 of "5-9".
    const std::string_view seqs = std::string_view(name).substr(8, name.size() - 12);
    const std::size_t dash = seqs.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto first = number(seqs.substr(0, dash));
    // A further dash or any added text ends up in this part, where number() refuses it: "1-2-3"
    // gives "2-3", so the name is no segment.
    const auto last = number(seqs.substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first) return std::nullopt;
    return std::pair(*first, *last);
}

std::optional<std::int64_t> snapshotSeq(const std::string& name) {
    if (!name.starts_with("snapshot-") || !name.ends_with(".log")) return std::nullopt;
    // 9 for "snapshot-", 13 with ".log". Unlike a segment's first seq, 0 is accepted here.
    return number(std::string_view(name).substr(9, name.size() - 13));
}

bool isOwnName(const std::string& name) {
    return name == "changes.log" || name == "positions.json" || segmentSeqs(name) || snapshotSeq(name);
}

}  // namespace

DeviceLogFolder::Listing DeviceLogFolder::list() const {
    Listing listing;
    std::vector<Snapshot> snapshots;
    std::error_code error;
    for (const ConfinedPath::Entry& entry : folder_.list(error)) {
        if (entry.isLink() && isOwnName(entry.name)) listing.links.push_back((folder_ / entry.name).shown());
        if (!entry.isFile()) continue;
        if (entry.name == "changes.log") {
            listing.hasOpenLog = true;
        } else if (const auto seqs = segmentSeqs(entry.name)) {
            listing.segments.push_back({seqs->first, seqs->second, folder_ / entry.name});
        } else if (const auto through = snapshotSeq(entry.name)) {
            snapshots.push_back({*through, folder_ / entry.name});
        }
    }
    // The folder itself was reached through a link: that link is reported, or the folder when no
    // link is found.
    if (error == std::errc::too_many_symbolic_link_levels) {
        listing.links.push_back(folder_.firstLink().value_or(folder_.shown()));
    }
    // Callers take the last segment as the one that reaches furthest, while snapshots are sorted
    // the other way round so that the newest comes first.
    std::sort(listing.segments.begin(), listing.segments.end(),
              [](const Segment& left, const Segment& right) { return left.firstSeq < right.firstSeq; });
    std::sort(snapshots.begin(), snapshots.end(),
              [](const Snapshot& left, const Snapshot& right) { return left.throughSeq > right.throughSeq; });
    if (!snapshots.empty()) listing.snapshot = snapshots.front();
    for (std::size_t index = 1; index < snapshots.size(); ++index) listing.olderSnapshots.push_back(snapshots[index].file);
    return listing;
}

std::int64_t DeviceLogFolder::highestSeq() const {
    const Listing listing = list();
    // Sealing may have removed the segments, so the snapshot counts too. With a snapshot through
    // 40, no segments and an open log ending at 43, the result is 43.
    std::int64_t highest = listing.snapshot ? listing.snapshot->throughSeq : 0;
    if (!listing.segments.empty()) highest = std::max(highest, listing.segments.back().lastSeq);
    return std::max(highest, ChangeLogFile::highestSeq(openLog()));
}

std::error_code DeviceLogFolder::seal(std::int64_t firstSeq, std::int64_t lastSeq,
                                      const std::vector<std::int64_t>& readerPositions) const {
    // Goes first so that the listing below already counts the new segment; if it fails, nothing
    // else has been touched.
    std::error_code error = openLog().renameTo(folder_ / segmentName(firstSeq, lastSeq));
    if (error) return error;

    // The snapshot stands for every segment a reader no longer finds.
    const Listing listing = list();
    // Oldest lines first: the snapshot, then the segments it does not cover yet. With a snapshot
    // through 40 and segments 21-40 and 41-60, only the snapshot and 41-60 are compacted.
    std::vector<ConfinedPath> logs;
    if (listing.snapshot) logs.push_back(listing.snapshot->file);
    for (const Segment& segment : listing.segments) {
        if (!listing.snapshot || segment.lastSeq > listing.snapshot->throughSeq) logs.push_back(segment.file);
    }
    const std::int64_t through = listing.segments.empty() ? lastSeq : std::max(lastSeq, listing.segments.back().lastSeq);
    // On failure the earlier snapshot and all segments are still there, and the next seal compacts
    // them again.
    if ((error = ChangeLogFile::compact(logs, folder_ / snapshotName(through)))) return error;
    // What cannot be removed now goes at the next seal.
    if (listing.snapshot && listing.snapshot->throughSeq != through) listing.snapshot->file.remove();
    for (const auto& older : listing.olderSnapshots) older.remove();

    // Nothing another computer has not read yet goes; one that never read this log reads the snapshot.
    std::int64_t readThrough = through;
    // The slowest reader decides: with `through` 60 and readers at 45 and 58, segment 21-40 goes
    // and 41-60 stays. Without readers, every segment up to `through` goes.
    for (const std::int64_t position : readerPositions) readThrough = std::min(readThrough, position);
    for (const Segment& segment : listing.segments) {
        if (segment.lastSeq <= readThrough) segment.file.remove();
    }
    return {};
}

std::map<std::string, std::int64_t> DeviceLogFolder::readPositions() const {
    std::map<std::string, std::int64_t> positions;
    const auto contents = positionsFile().read(maxPositionsBytes);
    if (contents.error) return positions;
    try {
        const json::Value document = json::parse(contents.bytes);
        // An entry with another kind of name or value is skipped alone; a missing "positions"
        // throws and empties the whole map.
        for (const auto& [device, seq] : document.at("positions").items()) {
            if (CloudNames::isUUIDName(device) && seq.is_number_integer()) positions[device] = seq.get<std::int64_t>();
        }
    } catch (const std::exception&) {
        positions.clear();  // a file still arriving holds no reader back
    }
    return positions;
}

std::error_code DeviceLogFolder::writePositions(const std::map<std::string, std::int64_t>& positions) const {
    // Starting from an empty object makes an empty map write a "positions" that readPositions()
    // can still find.
    json::Value document = {{"positions", json::Value::object()}};
    for (const auto& [device, seq] : positions) document["positions"][device] = seq;
    if (const std::error_code error = folder_.createFolders()) return error;
    return positionsFile().writeAtomically(json::writeCompact(document));
}

}  // namespace kelvo

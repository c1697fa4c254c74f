#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"

namespace kelvo {

// The folder one computer writes under devices/: its open changes.log, the segments it sealed from
// it, a snapshot of its latest line per record, and how far it has read the other computers' logs.
// Only that computer writes or removes these files; every other computer reads them.
class DeviceLogFolder {
public:
    // An open log that has grown past this is sealed at the next export.
    static constexpr std::uint64_t sealBytes = 1024 * 1024;

    struct Segment {
        std::int64_t firstSeq = 0;
        std::int64_t lastSeq = 0;
        ConfinedPath file;
    };
    struct Snapshot {
        std::int64_t throughSeq = 0;
        ConfinedPath file;
    };
    struct Listing {
        std::vector<Segment> segments;  // in seq order
        std::optional<Snapshot> snapshot;  // the latest
        std::vector<ConfinedPath> olderSnapshots;
        bool hasOpenLog = false;
        // Links in place of the folder or of its files, as shown: never read.
        std::vector<std::filesystem::path> links;
        bool isEmpty() const { return segments.empty() && !snapshot && !hasOpenLog; }
    };

    explicit DeviceLogFolder(ConfinedPath folder) : folder_(std::move(folder)) {}

    const ConfinedPath& path() const { return folder_; }
    ConfinedPath openLog() const { return folder_ / "changes.log"; }
    ConfinedPath positionsFile() const { return folder_ / "positions.json"; }
    // Files of other names (a sync service's conflict copies and temporary files) are left out.
    Listing list() const;

    // The highest seq this computer wrote: where its next line goes on.
    std::int64_t highestSeq() const;

    // Turns the open log, holding the lines `firstSeq` … `lastSeq`, into a segment; writes a snapshot
    // through `lastSeq`; removes the segments every reader in `readerPositions` has read past.
    std::error_code seal(std::int64_t firstSeq, std::int64_t lastSeq, const std::vector<std::int64_t>& readerPositions) const;

    // How far this computer has read each other computer's log, by device id.
    std::map<std::string, std::int64_t> readPositions() const;
    std::error_code writePositions(const std::map<std::string, std::int64_t>& positions) const;

private:
    ConfinedPath folder_;
};

}  // namespace kelvo

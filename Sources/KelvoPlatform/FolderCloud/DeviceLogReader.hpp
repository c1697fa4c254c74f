#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "KelvoPlatform/FolderCloud/ChangeLogEntry.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"

namespace kelvo {

class DeviceLogFolder;

// Where a reader of another computer's folder goes on: a file of that folder and a place in it.
struct DeviceLogPlace {
    std::string file;
    ChangeLogFile::Place place;
};

// Reads another computer's lines in seq order across its segments and open log, through its
// snapshot where the segments a reader still needs were removed, a batch at a time.
class DeviceLogReader {
public:
    DeviceLogReader() = delete;

    struct Line {
        ChangeLogEntry entry;
        DeviceLogPlace place;  // where the line begins
    };
    struct Reading {
        std::vector<Line> lines;
        std::int64_t lastSeq = 0;  // every seq up to this was read: taken or refused
        std::size_t refusedLines = 0;
        // A line not readable yet, or a file that has not arrived, ended the reading.
        bool waiting = false;
        bool batchFull = false;
        std::error_code error;
        // Links in place of the folder or its files, as shown: never read.
        std::vector<std::filesystem::path> links;
        DeviceLogPlace end;
    };

    // Lines with a seq above `afterSeq`, going on from `from`, at most `maxLines`.
    static Reading read(const DeviceLogFolder& folder, std::int64_t afterSeq, const DeviceLogPlace& from,
                        std::size_t maxLines);
};

}  // namespace kelvo

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KelvoPlatform/FolderCloud/ChangeLogEntry.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogReader.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// One batch of an import: the other computers' new lines, read and decoded off the window's
// thread, ready for the store. Only files and the given entity descriptions are touched.
struct ImportBatch {
    struct Request {
        // The root is opened once for each batch; nothing below it follows a link.
        FolderCloudConfiguration configuration;
        std::filesystem::path databasePath;  // below the root
        std::map<std::string, std::int64_t> tokens;  // per other computer, read through this seq
        std::map<std::string, DeviceLogPlace> places;
        std::map<std::string, const EntityDescription*> entities;  // record type → entity
        std::size_t maxLines = 0;
    };
    struct Line {
        std::string device;
        ChangeLogEntry entry;
        const EntityDescription* entity = nullptr;  // none for a type this computer does not keep
        std::optional<std::vector<StoreValue>> values;  // a save's values, none when they could not be decoded
    };

    std::vector<Line> lines;  // in (time, device, seq) order
    std::map<std::string, std::int64_t> tokens;  // where each computer's reading stands once these lines are in
    std::map<std::string, DeviceLogPlace> places;
    std::vector<std::string> failures;  // computers whose files could not be read, once per line refused
    std::set<std::string> awaited;  // logs and images that lines wait for
    std::set<std::filesystem::path> links;  // links met in place of other computers' files, never read
    bool more = false;  // a computer has lines past this batch

    static ImportBatch read(const Request& request);
};

}  // namespace kelvo

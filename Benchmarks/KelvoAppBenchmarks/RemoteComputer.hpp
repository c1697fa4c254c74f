#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"

namespace kelvo::benchmarks {

// Another computer signed in to the same account on the shared root, with its own store, device id
// and log. It is offline between its bursts, as a laptop opened after a trip: it saves its days,
// comes online and hands them to the other computers in one append to its log.
class RemoteComputer {
public:
    // `folder` is this computer's own (its config and store); `database` is the application's.
    RemoteComputer(const std::filesystem::path& folder, const std::filesystem::path& root, CloudDatabase database,
                   std::string account);

    struct Export {
        // What failed, if anything, within the limit.
        std::optional<std::string> failure;
        // When the lines were in the log.
        std::chrono::steady_clock::time_point endedAt;
    };

    // Saves `count` new days, every tenth with a 100 KB image, and exports them.
    Export addDaysAndExport(int count, std::chrono::seconds limit);

private:
    FolderCloudConfiguration configuration_;
    std::filesystem::path storeFile_;
    CloudDatabase database_;
    int added_ = 0;
};

}  // namespace kelvo::benchmarks

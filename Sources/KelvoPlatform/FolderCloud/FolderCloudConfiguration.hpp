#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"

namespace kelvo {

// Where the folder cloud lives: the shared root (every computer of the account reads it) and this
// computer's own folder (its account, its device id, its caches). Names given to the folder
// functions must have passed CloudNames first.
struct FolderCloudConfiguration {
    std::filesystem::path root;
    std::filesystem::path computerFolder;

    // $KELVO_CLOUD_ROOT (default <data home>/kelvo-cloud) and <config home>/kelvo-cloud.
    static FolderCloudConfiguration fromEnvironment();

    std::filesystem::path signedInFile() const { return computerFolder / "signed-in.json"; }
    std::filesystem::path deviceIDFile() const { return computerFolder / "device-id"; }
    std::filesystem::path keyValueCacheFile(const std::string& account) const;

    std::filesystem::path accountFolder(const std::string& account) const { return root / "accounts" / account; }
    std::filesystem::path keyValueFolder(const std::string& account) const { return accountFolder(account) / "kvs"; }
    std::filesystem::path databaseFolder(const std::string& account, const CloudDatabase& database) const;

    // Makes the root (mode 0700) when missing and narrows an existing one of ours to 0700. A root
    // that is no folder, belongs to another user or that group or others may write is refused
    // (permission_denied); nothing under it is used then.
    std::error_code prepareRoot() const;
};

}  // namespace kelvo

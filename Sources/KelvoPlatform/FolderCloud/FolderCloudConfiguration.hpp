#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"

namespace kelvo {

class ConfinedPath;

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

    // The folders of an account, below the root.
    static std::filesystem::path accountPath(const std::string& account) {
        return std::filesystem::path("accounts") / account;
    }
    static std::filesystem::path keyValuePath(const std::string& account) { return accountPath(account) / "kvs"; }
    static std::filesystem::path databasePath(const std::string& account, const CloudDatabase& database);
    // The same, as the user finds them.
    std::filesystem::path accountFolder(const std::string& account) const { return root / accountPath(account); }
    std::filesystem::path keyValueFolder(const std::string& account) const { return root / keyValuePath(account); }
    std::filesystem::path databaseFolder(const std::string& account, const CloudDatabase& database) const {
        return root / databasePath(account, database);
    }

    // Makes the root (mode 0700) when missing and narrows an existing one of ours to 0700. A root
    // that is no folder, belongs to another user or that group or others may write is refused
    // (permission_denied); nothing under it is used then. The root may be a link (the user's choice).
    std::error_code prepareRoot() const;
    // The root, opened for the files below it, through which no link is followed; refused as
    // prepareRoot refuses it, without making or narrowing it.
    ConfinedPath openRoot() const;
};

}  // namespace kelvo

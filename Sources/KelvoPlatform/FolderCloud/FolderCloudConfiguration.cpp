#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

FolderCloudConfiguration FolderCloudConfiguration::fromEnvironment() {
    const char* root = std::getenv("KELVO_CLOUD_ROOT");
    return {root && *root ? std::filesystem::path(root) : HomeFolders::dataHome() / "kelvo-cloud",
            HomeFolders::configHome() / "kelvo-cloud"};
}

std::filesystem::path FolderCloudConfiguration::keyValueCacheFile(const std::string& account) const {
    return computerFolder / "kvs-cache" / (account + ".json");
}

std::filesystem::path FolderCloudConfiguration::databaseFolder(const std::string& account,
                                                               const CloudDatabase& database) const {
    return accountFolder(account) / "containers" / database.containerID / database.environment;
}

std::error_code FolderCloudConfiguration::prepareRoot() const {
    if (root.empty() || root.is_relative()) return std::make_error_code(std::errc::permission_denied);
    if (const std::error_code error = PrivateFolders::create(root)) return error;
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0) return lastSystemError();
    // Anyone else who may write the root could plant links or logs in it.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::make_error_code(std::errc::permission_denied);
    }
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(root.c_str(), S_IRWXU) != 0) return lastSystemError();
    return {};
}

}  // namespace kelvo

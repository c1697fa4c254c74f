/*
 * Builds the paths of the folder cloud and decides whether its shared root may be used. openRoot()
 * checks the folder's kind, owner and mode and returns either an opened path or a refused one.
 * prepareRoot() creates the root, passes it through openRoot() and only then changes its mode, so
 * a refused root keeps the mode it had.
 */
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

FolderCloudConfiguration FolderCloudConfiguration::fromEnvironment() {
    const char* root = std::getenv("KELVO_CLOUD_ROOT");
    // An empty variable counts as unset.
    return {root && *root ? std::filesystem::path(root) : HomeFolders::dataHome() / "kelvo-cloud",
            HomeFolders::configHome() / "kelvo-cloud"};
}

std::filesystem::path FolderCloudConfiguration::keyValueCacheFile(const std::string& account) const {
    return computerFolder / "kvs-cache" / (account + ".json");
}

// Relative to the root, so it can be joined to the plain root path as well as to an opened one.
std::filesystem::path FolderCloudConfiguration::databasePath(const std::string& account,
                                                             const CloudDatabase& database) {
    return accountPath(account) / "containers" / database.containerID / database.environment;
}

std::error_code FolderCloudConfiguration::prepareRoot() const {
    if (root.empty() || root.is_relative()) return std::make_error_code(std::errc::permission_denied);
    if (const std::error_code error = PrivateFolders::create(root)) return error;
    const ConfinedPath opened = openRoot();
    struct stat status {};
    // A refusal by openRoot() comes out here as the error.
    if (const std::error_code error = opened.status(status)) return error;
    // The mask includes the setuid, setgid and sticky bits, so 02700 is narrowed just as 0755 is.
    // A root of 0775 never gets here, since openRoot() refuses group write.
    if ((status.st_mode & 07777) == S_IRWXU) return {};
    const OpenedFile folder = opened.open(O_RDONLY | O_DIRECTORY);
    if (folder.error) return folder.error;
    // Works on the opened descriptor, so the mode goes to that very folder even if the path names
    // another by now.
    return ::fchmod(folder.descriptor.get(), S_IRWXU) == 0 ? std::error_code() : lastSystemError();
}

ConfinedPath FolderCloudConfiguration::openRoot() const {
    const auto refused = std::make_error_code(std::errc::permission_denied);
    if (root.empty() || root.is_relative()) return ConfinedPath::refusedRoot(root, refused);
    // Resolved here once; nothing below it follows a link.
    ConfinedPath opened = ConfinedPath::openRoot(root);
    struct stat status {};
    if (const std::error_code error = opened.status(status)) return ConfinedPath::refusedRoot(root, error);
    // Anyone else who may write the root could plant links or logs in it.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return ConfinedPath::refusedRoot(root, refused);
    }
    return opened;
}

}  // namespace kelvo

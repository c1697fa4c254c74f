/*
 * Creates a folder path from the top down, trying mkdir first and examining only names that
 * already exist, so a folder another process makes in the meantime counts as success.
 */
#include "KelvoFiles/PrivateFolders.hpp"

#include <sys/stat.h>

#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

std::error_code PrivateFolders::create(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& component : folder.lexically_normal()) {
        if (component.empty()) continue;
        partial /= component;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0) continue;
        if (errno != EEXIST) return lastSystemError();
        struct stat status {};
        // Follows links, so a link to a folder is accepted.
        if (::stat(partial.c_str(), &status) != 0) return lastSystemError();
        if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

}  // namespace kelvo

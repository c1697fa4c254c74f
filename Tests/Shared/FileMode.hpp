#pragma once

#include <filesystem>

#include <sys/stat.h>

namespace kelvo::testing {

// The permission bits of a file or folder (0 when there is none), such as 0600.
inline mode_t fileMode(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

}  // namespace kelvo::testing

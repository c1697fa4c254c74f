#pragma once

#include <filesystem>
#include <system_error>

namespace kelvo {

// Folders only their owner may enter.
class PrivateFolders {
public:
    PrivateFolders() = delete;

    // Makes the folder and any missing parents, each new one with mode 0700; folders that exist
    // keep their mode. A file in the way is not_a_directory.
    static std::error_code create(const std::filesystem::path& folder);
};

}  // namespace kelvo

#include "KelvoFiles/ExclusiveRename.hpp"

#include <fcntl.h>
#include <stdio.h>

#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

std::error_code renameExclusively(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const std::error_code error = lastSystemError();
    if (error != std::errc::invalid_argument) return error;
    // A file system without the flag: a link cannot replace anything, but folders cannot be linked,
    // so they are checked first and renamed.
    std::error_code checked;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, checked))) {
        return std::make_error_code(std::errc::file_exists);
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastSystemError();
}

}  // namespace kelvo

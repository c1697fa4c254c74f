#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "KelvoFiles/FileDescriptor.hpp"

namespace kelvo {

// An exclusive lock on a folder, so that one process at a time owns what lies in it. It is held
// through a lock file in the folder for as long as the object lives, and the kernel drops it when
// the process ends, however it ends.
class FolderLock {
public:
    static constexpr const char* fileName = "instance.lock";

    explicit FolderLock(std::filesystem::path folder);

    // Takes the lock without waiting, making the folder (mode 0700) and the lock file (0600) when
    // missing. std::errc::resource_unavailable_try_again: another process, or another FolderLock
    // of this one, holds it. Taking a lock already held here changes nothing.
    std::error_code tryLock();
    bool isHeld() const { return file_.has_value(); }

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<FileDescriptor> file_;
};

}  // namespace kelvo

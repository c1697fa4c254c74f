#include "KelvoFiles/FolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

FolderLock::FolderLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::error_code FolderLock::tryLock() {
    if (file_) return {};
    if (const std::error_code error = PrivateFolders::create(folder_)) return error;
    // Close-on-exec, so that a program started from here cannot keep the lock after this process.
    const std::filesystem::path file = folder_ / fileName;
    file_.emplace(::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // flock and not fcntl: an fcntl lock belongs to the process, so it would let a second
    // FolderLock here in and would vanish when any descriptor of the file closes.
    int locked = -1;
    if (file_->isOpen()) {
        do locked = ::flock(file_->get(), LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
    }
    if (locked == 0) return {};
    const std::error_code error = errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                                       : lastSystemError();
    file_.reset();
    return error;
}

}  // namespace kelvo

#include "KelvoFiles/OwnerOnlyAccess.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

std::error_code restrictToOwner(const std::filesystem::path& path) {
    // By path, never through a descriptor: closing any descriptor of a file drops every POSIX lock
    // this process holds on it, such as an open store's.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return lastSystemError();
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
    if (::chmod(path.c_str(), status.st_mode & 07700) != 0) return lastSystemError();
    return {};
}

std::error_code createOwnerOnly(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (descriptor < 0) return lastSystemError();
    ::close(descriptor);
    return {};
}

}  // namespace kelvo

#include "KelvoFiles/OpenBeneath.hpp"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvo {
namespace {

// Set once a call found the kernel without openat2, so later calls go the stepwise way at once.
std::atomic<bool> kernelLacksOpenat2{false};

OpenedFile failed(int error) { return {FileDescriptor(-1), std::error_code(error, std::generic_category())}; }

OpenedFile openByKernel(int folder, const std::filesystem::path& relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 refuses a mode that nothing is created with.
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const std::string path = relative.empty() ? "." : relative.string();
    const long descriptor = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    if (descriptor < 0) return failed(errno);
    return {FileDescriptor(static_cast<int>(descriptor)), {}};
}

// One name in an open folder, refused when it is a link.
OpenedFile openName(int folder, const char* name, int flags, mode_t mode) {
    const int descriptor = ::openat(folder, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0) return {FileDescriptor(descriptor), {}};
    const int error = errno;
    // Asked for a folder, the system may call a link "no folder" instead of a link.
    struct stat status {};
    if (error == ENOTDIR && ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        return failed(ELOOP);
    }
    return failed(error);
}

OpenedFile openStepwise(int folder, const std::filesystem::path& relative, int flags, mode_t mode) {
    if (relative.empty()) return openName(folder, ".", flags, mode);
    FileDescriptor current(-1);
    int at = folder;
    auto name = relative.begin();
    for (auto next = std::next(name); next != relative.end(); name = next++) {
        // A path descriptor is enough to go on from, and needs no read permission on the folder.
        OpenedFile step = openName(at, name->c_str(), O_PATH | O_DIRECTORY, 0);
        if (step.error) return step;
        current = std::move(step.descriptor);
        at = current.get();
    }
    return openName(at, name->c_str(), flags, mode);
}

}  // namespace

bool isPlainRelativePath(const std::filesystem::path& relative) {
    if (relative.has_root_path()) return false;
    for (const auto& name : relative) {
        if (name.empty() || name == "." || name == "..") return false;
    }
    return true;
}

OpenedFile openBeneath(int folder, const std::filesystem::path& relative, int flags, mode_t mode) {
    if (!kernelLacksOpenat2.load(std::memory_order_relaxed)) {
        OpenedFile opened = openBeneath(folder, relative, flags, mode, BeneathResolution::kernel);
        const bool lacking = opened.error == std::errc::function_not_supported;
        if (!lacking && opened.error != std::errc::operation_not_permitted) return opened;
        if (lacking) kernelLacksOpenat2.store(true, std::memory_order_relaxed);
    }
    return openBeneath(folder, relative, flags, mode, BeneathResolution::stepwise);
}

OpenedFile openBeneath(int folder, const std::filesystem::path& relative, int flags, mode_t mode,
                       BeneathResolution resolution) {
    if (!isPlainRelativePath(relative)) return failed(EINVAL);
    return resolution == BeneathResolution::kernel ? openByKernel(folder, relative, flags, mode)
                                                   : openStepwise(folder, relative, flags, mode);
}

}  // namespace kelvo

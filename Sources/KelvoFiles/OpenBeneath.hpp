#pragma once

#include <filesystem>
#include <system_error>

#include <sys/types.h>

#include "KelvoFiles/FileDescriptor.hpp"

namespace kelvo {

// How a path below a folder is resolved: by the kernel in one call (openat2), or a name at a time
// with openat, each name refused when it is a link.
enum class BeneathResolution { kernel, stepwise };

// A descriptor, or why there is none.
struct OpenedFile {
    FileDescriptor descriptor{-1};
    std::error_code error;
};

// Opens `relative` below the open folder `folder` without following a link anywhere on the way,
// the last name included: a link fails with ELOOP. `relative` holds plain names only; an absolute
// path, "." or ".." is EINVAL. An empty path opens the folder itself again. The kernel resolves it
// where it can; a kernel without openat2 (ENOSYS) or a filter that forbids it (EPERM) leaves it
// to the stepwise way.
OpenedFile openBeneath(int folder, const std::filesystem::path& relative, int flags, mode_t mode = 0);
// Only in the given way: for tests of each.
OpenedFile openBeneath(int folder, const std::filesystem::path& relative, int flags, mode_t mode,
                       BeneathResolution resolution);

// Whether every name of `relative` is a plain one (see openBeneath).
bool isPlainRelativePath(const std::filesystem::path& relative);

}  // namespace kelvo

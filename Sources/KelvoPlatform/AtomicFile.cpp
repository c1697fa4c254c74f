/*
 * Replaces a file in one step: the bytes go to a temporary file in the same folder, are flushed,
 * and are then renamed over the target. Readers see either the old contents or the new, and on
 * failure the target keeps what it had. Each step runs only if those before it succeeded, and the
 * first error is the one returned.
 */
#include "KelvoPlatform/AtomicFile.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {
namespace {

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

std::error_code writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

std::error_code AtomicFile::write(const std::filesystem::path& file, std::string_view bytes) {
    // A dot name keeps the half-written file out of sight of anyone listing the folder.
    std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer ending in a
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) return lastError();
    const std::string temporary(name.data());

    std::error_code error;
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) error = lastError();
    if (!error) error = writeAll(descriptor, bytes);
    // Flushed before the rename, so after a crash the name does not point at contents that never
    // reached the disk.
    if (!error && ::fsync(descriptor) != 0) error = lastError();
    if (::close(descriptor) != 0 && !error) error = lastError();
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace kelvo

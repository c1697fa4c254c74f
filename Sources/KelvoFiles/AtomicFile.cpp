#include "KelvoFiles/AtomicFile.hpp"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "KelvoFiles/FileDescriptor.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

std::error_code AtomicFile::write(const std::filesystem::path& file, std::string_view bytes) {
    // A dot name keeps the half-written file out of sight of anyone listing the folder.
    const std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor descriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (!descriptor.isOpen()) return lastSystemError();
    const std::string temporary(name.data());

    std::error_code error;
    if (::fchmod(descriptor.get(), S_IRUSR | S_IWUSR) != 0) error = lastSystemError();
    if (!error) error = descriptor.writeAll(bytes);
    if (!error && ::fsync(descriptor.get()) != 0) error = lastSystemError();
    if (const std::error_code closed = descriptor.close(); closed && !error) error = closed;
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = lastSystemError();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder's entry.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const FileDescriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderDescriptor.isOpen()) ::fsync(folderDescriptor.get());
    return {};
}

std::error_code AtomicFile::writeThroughLinks(const std::filesystem::path& file, std::string_view bytes) {
    // Resolved by hand rather than with realpath, which fails on a link whose file is still to come.
    constexpr int linkLimit = 40;
    std::filesystem::path target = file;
    for (int followed = 0;; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) break;
        if (followed == linkLimit) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) return error;
        // Joined, not normalised: the system resolves ".." through the link's real folder.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return write(target, bytes);
}

}  // namespace kelvo

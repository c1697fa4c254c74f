#include "KelvoFiles/AtomicFile.hpp"

#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "KelvoFiles/FileDescriptor.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

namespace {

// A name no one else picks for a temporary file in the same folder; the dot keeps the half-written
// file out of sight of anyone listing the folder.
std::string temporaryName(const std::string& name) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, ' ');
    for (char& letter : suffix) letter = letters[pick(generator)];
    return "." + name + "." + suffix;
}

}  // namespace

std::error_code AtomicFile::write(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folderPath = file.parent_path().empty() ? "." : file.parent_path();
    const FileDescriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return lastSystemError();
    return writeIn(folder.get(), file.filename().string(), bytes);
}

std::error_code AtomicFile::writeIn(int folder, const std::string& name, std::string_view bytes) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    std::string temporary;
    FileDescriptor descriptor(-1);
    for (int attempt = 0; attempt < 100 && !descriptor.isOpen(); ++attempt) {
        temporary = temporaryName(name);
        descriptor = FileDescriptor(::openat(folder, temporary.c_str(), flags, S_IRUSR | S_IWUSR));
        if (!descriptor.isOpen() && errno != EEXIST) return lastSystemError();
    }
    if (!descriptor.isOpen()) return std::make_error_code(std::errc::file_exists);

    std::error_code error;
    if (::fchmod(descriptor.get(), S_IRUSR | S_IWUSR) != 0) error = lastSystemError();
    if (!error) error = descriptor.writeAll(bytes);
    if (!error && ::fsync(descriptor.get()) != 0) error = lastSystemError();
    if (const std::error_code closed = descriptor.close(); closed && !error) error = closed;
    if (!error && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) error = lastSystemError();
    if (error) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    // The rename itself reaches the disk with the folder's entry.
    const FileDescriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.isOpen()) ::fsync(synced.get());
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

#include "KelvoWidgetSupport/SharedFile.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoCore/Support/FileError.hpp"

namespace kelvo {
namespace {

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    // Closes now, so that an error of the close can be seen.
    std::error_code close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0 ? std::error_code() : lastError();
    }

private:
    int descriptor_;
};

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

std::string SharedFile::read(const std::filesystem::path& file, std::size_t limit) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type is checked on the
    // open descriptor, so the file cannot be swapped between the check and the read.
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.get() < 0) throw FileError::reading(lastError());
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) throw FileError::reading(lastError());
    if (!S_ISREG(status.st_mode)) throw FileError(FileError::Kind::readFailed);
    if (static_cast<std::uintmax_t>(status.st_size) > limit) throw FileError(FileError::Kind::tooLarge);

    // The file may grow after its size was taken: read until its end, but never more than one
    // byte past the limit.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit) throw FileError(FileError::Kind::tooLarge);
            bytes.resize(std::min(limit + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t count = ::read(descriptor.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw FileError::reading(lastError());
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    if (bytes.size() > limit) throw FileError(FileError::Kind::tooLarge);
    return bytes;
}

void SharedFile::write(const std::filesystem::path& file, std::string_view bytes) {
    // A dot name keeps the half-written file out of sight of anyone listing the folder.
    const std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Descriptor descriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (descriptor.get() < 0) throw FileError::writing(lastError());
    const std::string temporary(name.data());

    std::error_code error;
    if (::fchmod(descriptor.get(), S_IRUSR | S_IWUSR) != 0) error = lastError();
    if (!error) error = writeAll(descriptor.get(), bytes);
    if (!error && ::fsync(descriptor.get()) != 0) error = lastError();
    if (const std::error_code closed = descriptor.close(); closed && !error) error = closed;
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(temporary.c_str());
        throw FileError::writing(error);
    }
    // The rename reaches the disk with the folder's entry.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderDescriptor.get() >= 0) ::fsync(folderDescriptor.get());
}

}  // namespace kelvo

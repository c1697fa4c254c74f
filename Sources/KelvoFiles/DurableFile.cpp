/*
 * Gathers appended bytes in memory and writes them to a newly created file in large pieces, so
 * that many small appends cost few system calls. A failed creation stays in `openError_`, which
 * `append` and `finish` return before they touch the descriptor. `finish` has to come last:
 * destruction closes the descriptor but does not write what is still buffered.
 */
#include "KelvoFiles/DurableFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

DurableFile::DurableFile(const std::filesystem::path& file)
    : descriptor_(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR)) {
    if (!descriptor_.isOpen()) {
        openError_ = lastSystemError();
        return;
    }
    // The mode given to open passes through the umask; the file is the user's alone whatever it is.
    if (::fchmod(descriptor_.get(), S_IRUSR | S_IWUSR) != 0) openError_ = lastSystemError();
    buffer_.reserve(bufferLimit);
}

std::error_code DurableFile::append(std::string_view bytes) {
    if (openError_) return openError_;
    // With 1,048,000 bytes buffered, 1,000 more would pass the limit of 1,048,576, so the older
    // bytes go out first, which keeps the file in order.
    if (buffer_.size() + bytes.size() > bufferLimit) {
        if (const std::error_code error = flushBuffer()) return error;
        if (bytes.size() >= bufferLimit) return descriptor_.writeAll(bytes);
    }
    buffer_.append(bytes);
    return {};
}

std::error_code DurableFile::finish() {
    if (openError_) return openError_;
    std::error_code error = flushBuffer();
    if (!error && ::fsync(descriptor_.get()) != 0) error = lastSystemError();
    // Closes even after a failed write or sync, but the earliest error is the one returned.
    if (const std::error_code closed = descriptor_.close(); closed && !error) error = closed;
    return error;
}

std::error_code DurableFile::flushBuffer() {
    const std::error_code error = descriptor_.writeAll(buffer_);
    buffer_.clear();
    return error;
}

std::error_code DurableFile::syncFolder(const std::filesystem::path& folder) {
    const FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen()) return lastSystemError();
    return ::fsync(descriptor.get()) == 0 ? std::error_code() : lastSystemError();
}

}  // namespace kelvo

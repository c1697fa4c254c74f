#pragma once

#include <string_view>
#include <system_error>
#include <utility>

#include <cerrno>

#include <unistd.h>

#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

// Owns an open descriptor (or -1) and closes it once.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (descriptor_ >= 0) ::close(descriptor_);
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }

    bool isOpen() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    // Hands the descriptor over to another owner.
    int release() { return std::exchange(descriptor_, -1); }

    // Writes every byte, going on after short writes and interruptions.
    std::error_code writeAll(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return lastSystemError();
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    // Closes now, so that a failed close (a deferred write error) can be seen.
    std::error_code close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0 ? std::error_code() : lastSystemError();
    }

private:
    int descriptor_;
};

}  // namespace kelvo

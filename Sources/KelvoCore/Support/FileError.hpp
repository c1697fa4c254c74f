#pragma once

#include <stdexcept>
#include <string_view>
#include <system_error>

namespace kelvo {

// A file-level failure. Each kind has one fixed Chinese sentence (`what()`), written so that a
// service's prefix such as "小组件同步未完成：" followed by it reads whole. `code` keeps the
// system's error where one caused the failure; it is for diagnosis, never shown.
class FileError : public std::runtime_error {
public:
    enum class Kind {
        notFound,          // the file does not exist
        noReadPermission,  // the file or its container may not be read (or there is no container)
        readFailed,        // any other reason the file could not be read
        tooLarge,          // the file is over the reader's size limit
        corrupt,           // the content is not what a reader accepts
        outOfSpace,        // no room for the file (also: over the size a reader accepts)
        writeFailed,       // any other reason the file could not be written
    };

    explicit FileError(Kind kind, std::error_code code = {});

    Kind kind() const { return kind_; }
    const std::error_code& code() const { return code_; }

    static std::string_view description(Kind kind);

    // The kind a system error of reading or writing stands for.
    static FileError reading(std::error_code code);
    static FileError writing(std::error_code code);

private:
    Kind kind_;
    std::error_code code_;
};

}  // namespace kelvo

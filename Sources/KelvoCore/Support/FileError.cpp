/*
 * Sorts system error codes into a few kinds of failure, separately for reading and for writing.
 * The kind picks the fixed sentence that becomes the exception's message, and the original code
 * travels along beside it.
 */
#include "KelvoCore/Support/FileError.hpp"

#include <cerrno>
#include <string>

namespace kelvo {

FileError::FileError(Kind kind, std::error_code code)
    : std::runtime_error(std::string(description(kind))), kind_(kind), code_(code) {}

std::string_view FileError::description(Kind kind) {
    switch (kind) {
        case Kind::notFound: return "找不到文件。";
        case Kind::noReadPermission: return "没有读取文件的权限。";
        case Kind::readFailed: return "无法读取文件。";
        case Kind::tooLarge: return "文件太大，无法读取。";
        case Kind::corrupt: return "文件已损坏或格式不正确。";
        case Kind::outOfSpace: return "空间不足，无法存储文件。";
        case Kind::writeFailed: return "无法存储文件。";
    }
    // Each listed kind has returned by now; this answers for a value outside the enumeration.
    return "无法读取文件。";
}

FileError FileError::reading(std::error_code code) {
    // A path that runs through a plain file, such as "a.txt/b", names no existing file either.
    if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory) {
        return FileError(Kind::notFound, code);
    }
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) {
        return FileError(Kind::noReadPermission, code);
    }
    return FileError(Kind::readFailed, code);
}

FileError FileError::writing(std::error_code code) {
    // A used-up disk quota has no name in std::errc, so its errno value is compared as a generic
    // condition.
    if (code == std::errc::no_space_on_device || code == std::error_condition(EDQUOT, std::generic_category())) return FileError(Kind::outOfSpace, code);
    return FileError(Kind::writeFailed, code);
}

}  // namespace kelvo

#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "KelvoCore/Sync/BackupFile.hpp"

namespace kelvo {

// A backup document read straight from the parser's events into a BackupFile, without building
// the JSON value first. It reads only what the shaped parse and `BackupFile::fromJson` read
// without fault, with the same result: the parse's nesting limit and its count of built bytes
// are kept as it keeps them. For anything else (bad syntax, a missing, null or mistyped member,
// a member given twice, a number out of range, more than `maximumEvents` records) it answers
// nothing, and the caller reads the document the general way to find the error.
class BackupFileReader {
public:
    BackupFileReader() = delete;

    static std::optional<BackupFile> read(std::string_view text, std::size_t maximumBuiltBytes,
                                          std::size_t maximumEvents);
};

}  // namespace kelvo

#pragma once

#include <stdexcept>
#include <string>

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {

// A store that cannot be opened, migrated, read or written. The message is one sentence a user may
// read (the store owner shows it as its start-up error).
class ModelStoreError : public std::runtime_error {
public:
    enum class Kind {
        missingFile,       // the file must exist and does not
        notAStoreFile,     // not a regular file, or not an SQLite database
        foreignFile,       // an SQLite database of another application
        unsupportedVersion,  // newer than the target, or not listed in the plan
        damaged,           // its tables do not have the shape of its recorded version, or its pages are broken
        migrationFailed,   // a stage failed; the file stays at its former version
        busy,              // another connection kept the file locked for longer than a store access waits
        storage,           // an SQLite call failed
    };

    // Messages quote SQLite's texts and paths, which can carry a damaged file's bytes or a path's
    // bytes that are not UTF-8; those are replaced so the sentence stays readable.
    ModelStoreError(Kind kind, const std::string& message)
        : std::runtime_error(unicode::replacingInvalidUTF8(message)), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace kelvo

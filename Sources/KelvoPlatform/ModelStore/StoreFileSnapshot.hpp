#pragma once

#include <filesystem>
#include <optional>

namespace kelvo {

// Looks at a store file without ever writing it, for code that must read an old store as it was
// found (a migration would change it in place).
class StoreFileSnapshot {
public:
    StoreFileSnapshot() = delete;

    // The schema version a Kelvo store file records; absent for a missing file, a file of another
    // application or one SQLite cannot read.
    static std::optional<int> version(const std::filesystem::path& file);

    // Copies the store whole into `destination` (a new file) through SQLite's online backup from a
    // read-only connection, so the copy is consistent and the source is left byte for byte as it
    // was. Throws ModelStoreError.
    static void copy(const std::filesystem::path& source, const std::filesystem::path& destination);
};

}  // namespace kelvo

#pragma once

#include <filesystem>

namespace kelvo {

// Brings an item of an older folder layout into an account folder: only when the source is there
// and the target is not, leaving the source in place. Regular files only; no symbolic link is
// followed, neither as the item nor inside a folder. Throws std::filesystem::filesystem_error.
class LegacyItemCopy {
public:
    LegacyItemCopy() = delete;

    // A small file (the pin, the preferences); one over the readers' limit is not ours and stays behind.
    static void file(const std::filesystem::path& source, const std::filesystem::path& target);
    // A folder of icon files, copied whole under a staging name and then put in place, so a failed
    // copy is tried again next time instead of counting as done.
    static void folder(const std::filesystem::path& source, const std::filesystem::path& target);
};

}  // namespace kelvo

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvo {

// Whole-file writes that a reader never sees half done.
class AtomicFile {
public:
    AtomicFile() = delete;

    // Writes the bytes to a new file in the same folder (mode 0600), flushes it to the disk and
    // renames it over `file`, so a reader sees the old bytes or the new ones, never a part. The
    // folder must exist. On failure `file` is untouched and the temporary file is gone; the error
    // tells why (ENOSPC for a full disk, and so on).
    // A symbolic link at `file` is replaced like a file: paths that others may plant links in
    // are never written through.
    static std::error_code write(const std::filesystem::path& file, std::string_view bytes);
    // The same for the file `name` in the open folder `folder`: the temporary file, the rename and
    // the flush go through the descriptor, so the folder's path is not resolved again.
    static std::error_code writeIn(int folder, const std::string& name, std::string_view bytes);

    // As `write`, but a symbolic link at `file` (or a chain of them) is kept and the file it leads
    // to is replaced, made when missing. For the user's own settings, which dotfile managers keep
    // as links. A chain of more than 40 links is ELOOP; the target's folder must exist.
    static std::error_code writeThroughLinks(const std::filesystem::path& file, std::string_view bytes);
};

}  // namespace kelvo

#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "KelvoFiles/OpenBeneath.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {

// A file or folder below a root folder that other parties may fill (a folder a sync service
// carries). The root is resolved once, when it is opened, so it may itself be a link its user
// chose; below it no link is followed, the last name included: one met on the way fails with ELOOP,
// so nothing outside the root is read or written through it. Copies share the open root and may be
// used on any thread.
class ConfinedPath {
public:
    // A name in a folder, with what it is (a link is not followed).
    struct Entry {
        std::string name;
        struct stat status {};

        bool isFile() const { return S_ISREG(status.st_mode); }
        bool isFolder() const { return S_ISDIR(status.st_mode); }
        bool isLink() const { return S_ISLNK(status.st_mode); }
    };

    // Names nothing: every operation fails with EBADF.
    ConfinedPath() = default;
    // The folder `root`, opened now (following links, as its user chose it); when it cannot be
    // opened, every operation below it fails with the reason.
    static ConfinedPath openRoot(const std::filesystem::path& root);
    // A root that is not to be used, for this reason.
    static ConfinedPath refusedRoot(const std::filesystem::path& root, std::error_code reason);

    // The path of `names` below this one; the names are checked when the path is used.
    ConfinedPath operator/(const std::filesystem::path& names) const;
    ConfinedPath parent() const;
    ConfinedPath root() const;
    std::string filename() const { return relative_.filename().string(); }
    const std::filesystem::path& relative() const { return relative_; }
    // Where the user finds it: the root as it was given, then the names below it.
    std::filesystem::path shown() const;
    // Paths below one opening of a root, by their names.
    bool operator==(const ConfinedPath& other) const { return root_ == other.root_ && relative_ == other.relative_; }

    OpenedFile open(int flags, mode_t mode = 0) const;
    // As RegularFile::read.
    RegularFile::Contents read(std::size_t limit) const;
    std::error_code status(struct stat& status) const;
    // The folder's entries, without "." and "..".
    std::vector<Entry> list(std::error_code& error) const;
    // Makes the folder and the missing ones above it (up to the root), each new one with mode 0700.
    std::error_code createFolders() const;
    // As AtomicFile::write; a link in place of the file is refused too, not replaced.
    std::error_code writeAtomically(std::string_view bytes) const;
    std::error_code renameTo(const ConfinedPath& to) const;
    // Removes the file (a link's own entry, never what it points to).
    std::error_code remove() const;
    // The first name on the way from the root to here that is a link, as shown: what an ELOOP of
    // this path was about.
    std::optional<std::filesystem::path> firstLink() const;

private:
    struct Root;
    // The folder this path is in, and its name there.
    OpenedFile openParent() const;

    std::shared_ptr<const Root> root_;
    std::filesystem::path relative_;
};

}  // namespace kelvo

/*
 * Reads, lists, creates, renames and removes entries below one opened folder, starting from that
 * folder's descriptor rather than from a full path. A path value is a shared root plus relative
 * names, so deriving a child or parent touches no disk, and a failure to open the root is kept
 * there until an operation reports it. Reading and listing open the entry itself; replacing,
 * renaming and removing it go through its opened parent folder and last name. Creating folders and
 * finding a link walk name by name, each descriptor opening the next.
 */
#include "KelvoFiles/ConfinedPath.hpp"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/SystemError.hpp"

namespace kelvo {

// Filled in by the two factories, then shared as const by the copies; `error` is set whenever the
// descriptor is not open.
struct ConfinedPath::Root {
    FileDescriptor descriptor{-1};
    std::filesystem::path shown;
    std::error_code error;
};

namespace {

std::error_code systemError(int error) { return std::error_code(error, std::generic_category()); }

}  // namespace

ConfinedPath ConfinedPath::openRoot(const std::filesystem::path& root) {
    auto opened = std::make_shared<Root>();
    opened->shown = root;
    opened->descriptor = FileDescriptor(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened->descriptor.isOpen()) opened->error = lastSystemError();
    ConfinedPath path;
    path.root_ = std::move(opened);
    return path;
}

ConfinedPath ConfinedPath::refusedRoot(const std::filesystem::path& root, std::error_code reason) {
    auto refused = std::make_shared<Root>();
    refused->shown = root;
    refused->error = reason;
    ConfinedPath path;
    path.root_ = std::move(refused);
    return path;
}

// Appending follows std::filesystem, so an absolute `names` replaces the relative part instead of
// extending it: "a" / "/b" holds "/b".
ConfinedPath ConfinedPath::operator/(const std::filesystem::path& names) const {
    ConfinedPath path = *this;
    path.relative_ /= names;
    return path;
}

ConfinedPath ConfinedPath::root() const {
    ConfinedPath path;
    path.root_ = root_;
    return path;
}

ConfinedPath ConfinedPath::parent() const {
    ConfinedPath path = *this;
    path.relative_ = relative_.parent_path();
    return path;
}

std::filesystem::path ConfinedPath::shown() const {
    if (!root_) return relative_;
    // Joining an empty path would add a trailing slash to the root as shown.
    return relative_.empty() ? root_->shown : root_->shown / relative_;
}

OpenedFile ConfinedPath::open(int flags, mode_t mode) const {
    if (!root_) return {FileDescriptor(-1), systemError(EBADF)};
    if (root_->error) return {FileDescriptor(-1), root_->error};
    return openBeneath(root_->descriptor.get(), relative_, flags, mode);
}

OpenedFile ConfinedPath::openParent() const {
    if (relative_.empty()) return {FileDescriptor(-1), systemError(EINVAL)};  // the root is no one's entry
    return parent().open(O_RDONLY | O_DIRECTORY);
}

RegularFile::Contents ConfinedPath::read(std::size_t limit) const {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; O_NOCTTY keeps a terminal from
    // becoming the process's controlling one.
    const OpenedFile opened = open(O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (opened.error) return {{}, opened.error};
    return RegularFile::read(opened.descriptor, limit);
}

std::error_code ConfinedPath::status(struct stat& status) const {
    // The root has no name in a parent to look up, so its own descriptor is asked.
    if (relative_.empty()) {
        const OpenedFile root = open(O_PATH | O_DIRECTORY);
        if (root.error) return root.error;
        return ::fstat(root.descriptor.get(), &status) == 0 ? std::error_code() : lastSystemError();
    }
    const OpenedFile folder = openParent();
    if (folder.error) return folder.error;
    const int failed = ::fstatat(folder.descriptor.get(), filename().c_str(), &status, AT_SYMLINK_NOFOLLOW);
    return failed == 0 ? std::error_code() : lastSystemError();
}

std::vector<ConfinedPath::Entry> ConfinedPath::list(std::error_code& error) const {
    std::vector<Entry> entries;
    OpenedFile opened = open(O_RDONLY | O_DIRECTORY);
    if ((error = opened.error)) return entries;
    DIR* folder = ::fdopendir(opened.descriptor.get());
    if (!folder) {
        error = lastSystemError();
        return entries;
    }
    opened.descriptor.release();  // the folder stream owns it now
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared before each call, also after an fstatat that may have set it.
    errno = 0;
    while (const dirent* item = ::readdir(folder)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        Entry entry{name, {}};
        // Gone since it was listed: not there.
        if (::fstatat(::dirfd(folder), name.c_str(), &entry.status, AT_SYMLINK_NOFOLLOW) == 0) {
            entries.push_back(std::move(entry));
        }
        errno = 0;
    }
    // Entries read before the failure are still returned beside the error.
    if (errno != 0) error = lastSystemError();
    ::closedir(folder);
    return entries;
}

std::error_code ConfinedPath::createFolders() const {
    if (!root_) return systemError(EBADF);
    if (root_->error) return root_->error;
    // The whole path is checked first, so a bad later name leaves no folders behind.
    if (!isPlainRelativePath(relative_)) return systemError(EINVAL);
    // A name at a time from the root, each made when missing and opened without following a link.
    OpenedFile folder = root().open(O_PATH | O_DIRECTORY);
    for (const auto& name : relative_) {
        if (folder.error) return folder.error;
        // For "a/b", "a" is made in the root and opened, then "b" is made inside it. EEXIST passes
        // for an entry of any kind; the O_DIRECTORY open below then fails if it is a file.
        if (::mkdirat(folder.descriptor.get(), name.c_str(), S_IRWXU) != 0 && errno != EEXIST) return lastSystemError();
        folder = openBeneath(folder.descriptor.get(), name, O_PATH | O_DIRECTORY);
    }
    return folder.error;
}

std::error_code ConfinedPath::writeAtomically(std::string_view bytes) const {
    const OpenedFile folder = openParent();
    if (folder.error) return folder.error;
    const int at = folder.descriptor.get();
    const std::string name = filename();
    struct stat status {};
    // A failed lookup counts as no link, so a missing file goes on to be created.
    const bool isLink = ::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
    if (isLink) return systemError(ELOOP);
    return AtomicFile::writeIn(at, name, bytes);
}

std::error_code ConfinedPath::renameTo(const ConfinedPath& to) const {
    const OpenedFile from = openParent();
    if (from.error) return from.error;
    const OpenedFile into = to.openParent();
    if (into.error) return into.error;
    if (::renameat(from.descriptor.get(), filename().c_str(), into.descriptor.get(), to.filename().c_str()) != 0) {
        return lastSystemError();
    }
    return {};
}

std::error_code ConfinedPath::remove() const {
    const OpenedFile folder = openParent();
    if (folder.error) return folder.error;
    // With flags 0 a folder is not removed but reported as an error.
    return ::unlinkat(folder.descriptor.get(), filename().c_str(), 0) == 0 ? std::error_code() : lastSystemError();
}

std::optional<std::filesystem::path> ConfinedPath::firstLink() const {
    if (!root_ || root_->error || !isPlainRelativePath(relative_)) return std::nullopt;
    OpenedFile folder = root().open(O_PATH | O_DIRECTORY);
    std::filesystem::path walked;
    for (const auto& name : relative_) {
        if (folder.error) return std::nullopt;
        walked /= name;
        struct stat status {};
        if (::fstatat(folder.descriptor.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        // Tested before the open, which would fail on a link. With root "/r" and "a/b/c" where "b"
        // is a link, the result is "/r/a/b".
        if (S_ISLNK(status.st_mode)) return root_->shown / walked;
        folder = openBeneath(folder.descriptor.get(), name, O_PATH | O_DIRECTORY);
    }
    return std::nullopt;
}

}  // namespace kelvo

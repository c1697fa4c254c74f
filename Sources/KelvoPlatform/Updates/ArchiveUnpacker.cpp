#include "KelvoPlatform/Updates/ArchiveUnpacker.hpp"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const QString unsafeEntry = QStringLiteral("更新包含不安全的文件，已拒绝安装。");
const QString unreadable = QStringLiteral("更新文件已损坏，无法解开。");
const QString unwritable = QStringLiteral("无法写入更新的文件。");
const QString tooLarge = QStringLiteral("更新解开后过大，已拒绝安装。");

// The kernel's own bound on links followed in one path.
constexpr int maximumLinkHops = 40;

struct FreeReader {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

std::vector<std::string> components(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entry's path below the destination, without "." parts; absent when it is absolute or climbs.
std::optional<std::vector<std::string>> entryPath(const char* name) {
    if (name == nullptr || *name == '\0' || *name == '/') return std::nullopt;
    std::vector<std::string> path;
    for (std::string& part : components(name)) {
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") path.push_back(std::move(part));
    }
    return path;
}

fs::path join(const fs::path& root, const std::vector<std::string>& parts, std::size_t count) {
    fs::path path = root;
    for (std::size_t index = 0; index < count; ++index) path /= parts[index];
    return path;
}

// Follows the path from the root as the kernel would, through the links in the unpacked tree;
// false when a step leaves the root, a link is absolute or links nest past the kernel's bound.
// Read as text, "a/l/.." stays inside; through a link "l" -> ".." it does not.
bool resolvesInside(const fs::path& root, const std::vector<std::string>& path) {
    std::vector<std::string> resolved;  // folders below the root, every link on the way replaced
    std::deque<std::string> pending(path.begin(), path.end());
    int hops = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (resolved.empty()) return false;
            resolved.pop_back();
            continue;
        }
        resolved.push_back(std::move(part));
        const fs::path here = join(root, resolved, resolved.size());
        struct stat status {};
        if (::lstat(here.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) continue;
        std::error_code error;
        const std::string target = fs::read_symlink(here, error).string();
        if (error || ++hops > maximumLinkHops || target.empty() || target.front() == '/') return false;
        resolved.pop_back();
        const std::vector<std::string> parts = components(target);
        pending.insert(pending.begin(), parts.begin(), parts.end());
    }
    return true;
}

// Makes the missing folders above the entry; false when one on the way is anything but a folder.
bool plainParents(const fs::path& root, const std::vector<std::string>& path) {
    for (std::size_t count = 1; count < path.size(); ++count) {
        const fs::path folder = join(root, path, count);
        struct stat status {};
        if (::lstat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) return false;
        } else if (errno != ENOENT || ::mkdir(folder.c_str(), 0755) != 0) {
            return false;
        }
    }
    return true;
}

// Counts the file's extent, holes included, against `bytesLeft` before writing it.
std::optional<QString> writeFile(archive* reader, const fs::path& file, mode_t mode, qint64& bytesLeft) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return errno == EEXIST ? unsafeEntry : unwritable;
    std::optional<QString> failure;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 extent = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK) {
            failure = unreadable;
            break;
        }
        const qint64 end = static_cast<qint64>(offset) + static_cast<qint64>(size);
        if (end > extent) {
            bytesLeft -= end - extent;
            extent = end;
        }
        if (bytesLeft < 0) {
            failure = tooLarge;
            break;
        }
        if (::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
            failure = unwritable;
            break;
        }
        const char* bytes = static_cast<const char*>(block);
        while (size > 0) {
            const ssize_t written = ::write(descriptor, bytes, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            bytes += written;
            size -= static_cast<size_t>(written);
        }
        if (size > 0) {
            failure = unwritable;
            break;
        }
    }
    if (!failure && ::fchmod(descriptor, mode & 0777) != 0) failure = unwritable;
    if (::close(descriptor) != 0 && !failure) failure = unwritable;
    return failure;
}

// What an unpacking may still write, and the links it made, to check once all are there.
struct Unpacking {
    qint64 bytesLeft;
    int entriesLeft;
    std::vector<std::vector<std::string>> links;
};

std::optional<QString> unpackEntry(archive* reader, archive_entry* entry, const fs::path& root, Unpacking& unpacking) {
    const std::optional<std::vector<std::string>> path = entryPath(archive_entry_pathname(entry));
    if (!path) return unsafeEntry;
    if (path->empty()) return std::nullopt;  // the archive's own top folder, "./"
    const mode_t mode = archive_entry_mode(entry);
    if (archive_entry_hardlink(entry) != nullptr || (mode & (S_ISUID | S_ISGID)) != 0) return unsafeEntry;
    if (!plainParents(root, *path)) return unsafeEntry;
    const fs::path target = join(root, *path, path->size());
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: {
        struct stat status {};
        if (::lstat(target.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? std::nullopt : std::optional(unsafeEntry);
        if (::mkdir(target.c_str(), (mode & 0777) | 0700) != 0) return unwritable;
        return std::nullopt;
    }
    case AE_IFREG:
        return writeFile(reader, target, mode, unpacking.bytesLeft);
    case AE_IFLNK: {
        const char* linkTarget = archive_entry_symlink(entry);
        if (linkTarget == nullptr) return unsafeEntry;
        if (::symlink(linkTarget, target.c_str()) != 0) return errno == EEXIST ? unsafeEntry : unwritable;
        unpacking.links.push_back(*path);
        return std::nullopt;
    }
    default:
        return unsafeEntry;
    }
}

std::optional<QString> unpackInto(const fs::path& archivePath, const fs::path& root, const UnpackLimits& limits) {
    const std::unique_ptr<archive, FreeReader> reader(archive_read_new());
    if (!reader) return unreadable;
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) return unreadable;
    Unpacking unpacking{limits.maximumBytes, limits.maximumEntries, {}};
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK) return unreadable;
        if (--unpacking.entriesLeft < 0) return tooLarge;
        if (std::optional<QString> failure = unpackEntry(reader.get(), entry, root, unpacking)) return failure;
    }
    // Only now: a link made later can turn the way of one made earlier.
    for (const std::vector<std::string>& link : unpacking.links) {
        if (!resolvesInside(root, link)) return unsafeEntry;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> ArchiveUnpacker::unpack(const fs::path& archive, const fs::path& destination, UnpackLimits limits) {
    if (::mkdir(destination.c_str(), 0755) != 0) return unwritable;
    std::optional<QString> failure = unpackInto(archive, destination, limits);
    if (failure) {
        // Made by this call a moment ago, so it is ours to remove whole.
        std::error_code ignored;
        fs::remove_all(destination, ignored);
    }
    return failure;
}

}  // namespace kelvo

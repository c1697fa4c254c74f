#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoCore/Support/FileError.hpp"
#include "KelvoWidgetSupport/SharedFile.hpp"

namespace kelvo {
namespace {

// The app-group container rule, $XDG_DATA_HOME/kelvo-app-groups/<group>/ (mode 0700), is also
// KelvoPlatform's AppPaths::appGroupContainer, which the widgets may not link: both must agree,
// name check included.

bool isPlainName(std::string_view name) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (name.empty() || !plain(name.front())) return false;
    for (char c : name) {
        if (!plain(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path dataHome() {
    if (const char* value = std::getenv("XDG_DATA_HOME"); value && *value) {
        std::filesystem::path path(value);
        if (path.is_absolute()) return path;
    }
    return homeFolder() / ".local/share";
}

// Each missing folder is made with mode 0700; folders that exist keep theirs.
bool makePrivateDirectories(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& component : folder.lexically_normal()) {
        if (component.empty()) continue;
        partial /= component;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0) continue;
        if (errno != EEXIST) return false;
        struct stat status {};
        if (::stat(partial.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    }
    return true;
}

}  // namespace

bool WidgetArchiveStore::isPreview(const std::optional<std::string>& bundleIdentifier) {
    return bundleIdentifier && bundleIdentifier->find(".preview") != std::string::npos;
}

std::filesystem::path WidgetArchiveStore::directory(const std::optional<std::string>& appGroupIdentifier) {
    if (!appGroupIdentifier || !isPlainName(*appGroupIdentifier)) throw FileError(FileError::Kind::noReadPermission);
    const std::filesystem::path container = dataHome() / "kelvo-app-groups" / *appGroupIdentifier;
    if (!makePrivateDirectories(container)) throw FileError(FileError::Kind::noReadPermission);
    return container / "Library" / "Application Support" / "Widgets";
}

WidgetArchive WidgetArchiveStore::read(const std::filesystem::path& folder) {
    return WidgetArchive::decode(SharedFile::read(folder / filename, sizeLimit));
}

void WidgetArchiveStore::write(const WidgetArchive& archive, const std::filesystem::path& folder) {
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created) throw FileError::writing(created);

    std::string bytes;
    try {
        bytes = json::writeCompact(archive.toJson());
    } catch (const json::EncodingError&) {  // a number or a text that JSON cannot hold
        throw FileError(FileError::Kind::corrupt);
    }
    if (bytes.size() > sizeLimit) throw FileError(FileError::Kind::outOfSpace);
    // Whatever the widgets would refuse is refused here, so that a failure is never reported as
    // success and the last good archive stays in place.
    try {
        WidgetArchive::decode(bytes);
    } catch (const json::DecodingError&) {
        throw FileError(FileError::Kind::corrupt);
    } catch (const FileError&) {
        throw FileError(FileError::Kind::corrupt);
    }
    SharedFile::write(folder / filename, bytes);
}

}  // namespace kelvo

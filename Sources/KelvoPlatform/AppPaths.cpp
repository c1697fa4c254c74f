#include "KelvoPlatform/AppPaths.hpp"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KelvoPlatform/BundleInfo.hpp"

namespace kelvo {
namespace {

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

std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& fallback) {
    if (const char* value = std::getenv(variable); value && *value) {
        std::filesystem::path path(value);
        if (path.is_absolute()) return path;
    }
    return homeFolder() / fallback;
}

}  // namespace

AppPaths AppPaths::current() {
    return AppPaths(BundleInfo::main().bundleIdentifier().value_or(""), configHome(), dataHome());
}

AppPaths::AppPaths(std::string_view bundleIdentifier, std::filesystem::path configHome, std::filesystem::path dataHome)
    : bundleIdentifier_(isPlainName(bundleIdentifier) ? bundleIdentifier : BundleInfo::previewBundleIdentifier),
      configHome_(std::move(configHome)),
      dataHome_(std::move(dataHome)) {}

std::filesystem::path AppPaths::configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path AppPaths::dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path AppPaths::configDirectory() const {
    return configHome_ / bundleIdentifier_;
}

std::filesystem::path AppPaths::defaultsFile() const {
    return configDirectory() / "defaults.json";
}

std::filesystem::path AppPaths::applicationSupport() const {
    return dataHome_ / (bundleIdentifier_ == BundleInfo::releaseBundleIdentifier ? "Kelvo" : "KelvoPreview");
}

std::filesystem::path AppPaths::defaultStoreDirectory() const {
    return applicationSupport();
}

std::filesystem::path AppPaths::defaultStoreFile() const {
    return defaultStoreDirectory() / "default.store";
}

std::optional<std::filesystem::path> AppPaths::appGroupContainer(std::string_view groupIdentifier) const {
    if (!isPlainName(groupIdentifier)) return std::nullopt;
    std::filesystem::path folder = dataHome_ / "kelvo-app-groups" / std::string(groupIdentifier);
    if (createPrivateDirectories(folder)) return std::nullopt;
    return folder;
}

std::error_code AppPaths::createPrivateDirectories(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& component : folder.lexically_normal()) {
        if (component.empty()) continue;
        partial /= component;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0) continue;
        if (errno != EEXIST) return std::error_code(errno, std::generic_category());
        struct stat status {};
        if (::stat(partial.c_str(), &status) != 0) return std::error_code(errno, std::generic_category());
        if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

bool AppPaths::isPlainName(std::string_view name) {
    if (name.empty()) return false;
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!plain(name.front())) return false;
    for (char c : name) {
        if (!plain(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

}  // namespace kelvo

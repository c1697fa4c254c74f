/*
 * Derives the application's file locations from its bundle identifier and the user's config and
 * data folders. The identifier is checked once, on construction, and the path getters only join
 * strings; `appGroupContainer` is the one that also creates its folder.
 */
#include "KelvoPlatform/AppPaths.hpp"

#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/BundleInfo.hpp"

namespace kelvo {

AppPaths AppPaths::current() {
    return AppPaths(BundleInfo::main().bundleIdentifier().value_or(""), HomeFolders::configHome(), HomeFolders::dataHome());
}

// An identifier such as "a/b" is not a plain name and is replaced by the preview one.
AppPaths::AppPaths(std::string_view bundleIdentifier, std::filesystem::path configHome, std::filesystem::path dataHome)
    : bundleIdentifier_(isPlainName(bundleIdentifier) ? bundleIdentifier : BundleInfo::previewBundleIdentifier),
      configHome_(std::move(configHome)),
      dataHome_(std::move(dataHome)) {}

std::filesystem::path AppPaths::configDirectory() const {
    return configHome_ / bundleIdentifier_;
}

std::filesystem::path AppPaths::defaultsFile() const {
    return configDirectory() / "defaults.json";
}

std::filesystem::path AppPaths::applicationSupport() const {
    // Identifiers other than the release one share the preview folder here, while
    // `configDirectory` keeps them apart.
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
    // A truthy result means the folder could not be made, so no path is returned.
    if (PrivateFolders::create(folder)) return std::nullopt;
    return folder;
}

bool AppPaths::isPlainName(std::string_view name) {
    if (name.empty()) return false;
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    // The first character must be a letter or digit, which rules out "." and ".." although dots
    // are allowed later on.
    if (!plain(name.front())) return false;
    for (char c : name) {
        if (!plain(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

}  // namespace kelvo

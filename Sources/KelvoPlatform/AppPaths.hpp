#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// Where the application keeps its files. Everything hangs off the bundle identifier, so the
// release build, the preview build and test runs (which take the preview's identity) never
// read or write one another's settings or folders. Nothing is created unless said so.
class AppPaths {
public:
    // The folders of this process: the identity of BundleInfo::main(), the XDG base folders of
    // the environment as it is now (HomeFolders).
    static AppPaths current();

    // An identifier that cannot serve as a folder name (empty, "..", a slash …) is replaced by
    // the preview's.
    AppPaths(std::string_view bundleIdentifier, std::filesystem::path configHome, std::filesystem::path dataHome);

    const std::string& bundleIdentifier() const { return bundleIdentifier_; }

    // <config home>/<bundle identifier>, and the user defaults' file in it.
    std::filesystem::path configDirectory() const;
    std::filesystem::path defaultsFile() const;

    // The user's Application Support folder: <data home>/Kelvo, or KelvoPreview for any identity
    // but the release one.
    std::filesystem::path applicationSupport() const;
    // The folder of the platform's default store and the store file itself.
    std::filesystem::path defaultStoreDirectory() const;
    std::filesystem::path defaultStoreFile() const;

    // <data home>/kelvo-app-groups/<group identifier>, created (mode 0700) when missing. Absent
    // when the identifier cannot be a folder name or the folder cannot be made.
    std::optional<std::filesystem::path> appGroupContainer(std::string_view groupIdentifier) const;

    // Letters, digits, ".", "_" and "-", beginning with a letter or digit.
    static bool isPlainName(std::string_view name);

private:
    std::string bundleIdentifier_;
    std::filesystem::path configHome_;
    std::filesystem::path dataHome_;
};

}  // namespace kelvo

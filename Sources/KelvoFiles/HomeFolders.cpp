/*
 * Works out the user's base folders afresh at each call, without creating them or checking that
 * they exist. The three XDG lookups share `baseFolder`, which turns to `home` only when the
 * variable gives no absolute path.
 */
#include "KelvoFiles/HomeFolders.hpp"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace kelvo {
namespace {

std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& fallback) {
    // A relative value is not valid XDG; it would follow the working folder.
    if (const char* value = std::getenv(variable); value && *value) {
        std::filesystem::path path(value);
        if (path.is_absolute()) return path;
    }
    return HomeFolders::home() / fallback;
}

}  // namespace

std::filesystem::path HomeFolders::home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also returns 0, with `found` left null. The strings of the entry lie
    // in `buffer`, so the folder is copied into the returned path before that goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path HomeFolders::configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path HomeFolders::dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path HomeFolders::cacheHome() {
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

}  // namespace kelvo

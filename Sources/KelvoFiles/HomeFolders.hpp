#pragma once

#include <filesystem>

namespace kelvo {

// The user's base folders, from the environment as it is at the call.
class HomeFolders {
public:
    HomeFolders() = delete;

    // $HOME; when unset or empty, the password database's entry for this user; else "/".
    static std::filesystem::path home();

    // $XDG_CONFIG_HOME and $XDG_DATA_HOME; when unset, empty or relative, ~/.config and
    // ~/.local/share.
    static std::filesystem::path configHome();
    static std::filesystem::path dataHome();
    // $XDG_CACHE_HOME, when unset, empty or relative ~/.cache.
    static std::filesystem::path cacheHome();
};

}  // namespace kelvo

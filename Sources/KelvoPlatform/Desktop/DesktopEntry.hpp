#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kelvo {

// The few pieces of the freedesktop desktop-entry format Kelvo writes and reads back: its own
// launcher files, one [Desktop Entry] group of key=value lines.
class DesktopEntry {
public:
    DesktopEntry() = delete;

    // One argument of an Exec line: quoted when it holds a reserved character, with the quoting
    // and the string escapes the format requires, and "%" doubled so it is no field code.
    static std::string execArgument(std::string_view argument);
    // The first argument of an Exec value as written by execArgument (or a plain word); absent when
    // the quoting is broken.
    static std::optional<std::string> firstExecArgument(std::string_view exec);

    // The value of `key` in the [Desktop Entry] group of `text`; absent when missing.
    static std::optional<std::string> value(std::string_view text, std::string_view key);

    // The file of Kelvo's launcher that names this program as the handler of `scheme` links.
    static std::string linkHandler(const std::filesystem::path& program, std::string_view scheme);

    // Writes the bytes atomically unless the file already holds exactly them; makes the folder.
    static std::error_code writeIfDifferent(const std::filesystem::path& file, std::string_view bytes);
};

}  // namespace kelvo

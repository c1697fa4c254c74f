#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// How a day's icon file name, which arrives from other computers and from backups, reaches a file:
// only its last component counts, and only when it is a safe icon file name. Everything that turns
// an icon name into a path goes through here.
class IconFiles {
public:
    IconFiles() = delete;

    // One byte past the largest image that may become an attachment, so that callers can still tell
    // a file just over that limit from one they may use.
    static constexpr std::size_t readLimit = 2'000'001;

    // The file in `directory` the name stands for; absent for a name that is not safe.
    static std::optional<std::filesystem::path> path(const std::filesystem::path& directory, std::string_view iconFile);

    // The bytes of that file when it is a regular file of at most `readLimit` bytes; absent for an
    // unsafe name, a missing or unreadable file, a FIFO, a device or a larger file.
    static std::optional<std::string> read(const std::filesystem::path& directory, std::string_view iconFile);
};

}  // namespace kelvo

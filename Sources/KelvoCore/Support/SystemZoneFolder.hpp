#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// The folder of the system's compiled zone files, the one its clock follows: `$TZDIR` when set,
// as the C library reads it, else /usr/share/zoneinfo.
class SystemZoneFolder {
public:
    SystemZoneFolder() = delete;

    // Far above any zone file (a few kilobytes); a larger file is not read.
    static constexpr std::uintmax_t maximumFileSize = 256 * 1024;

    static std::filesystem::path path();

    // Whether the identifier may become a path: names of letters, digits, "_", "+" and "-"
    // joined by single "/"; no dots, so nothing leads out of the folder.
    static bool isZoneIdentifier(std::string_view identifier);

    // The bytes of the zone's file; absent for an identifier that may not become a path, and for
    // anything but a regular file inside the folder once links are followed.
    static std::optional<std::string> read(std::string_view identifier);
};

}  // namespace kelvo

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"

namespace kelvo {

// Where the widget archive lives in the app-group container that the application and the
// widgets share, and how it is read and written. No state; any thread. Failures throw
// FileError, except that a refused content throws what WidgetArchive::decode throws.
class WidgetArchiveStore {
public:
    WidgetArchiveStore() = delete;

    static constexpr std::string_view filename = "days-v1.json";
    static constexpr std::size_t sizeLimit = WidgetArchive::sizeLimit;

    // Whether the bundle identifier is the preview's: it holds ".preview" anywhere.
    static bool isPreview(const std::optional<std::string>& bundleIdentifier);

    // The archive folder, "Library/Application Support/Widgets" in the container of the app group
    // (the bundle's KelvoWidgetAppGroup value), which is made when missing; the archive folder
    // itself is not, and those of its folders that exist lose any access of others. Without a
    // group, or with one that cannot be a folder name or made, throws FileError noReadPermission.
    static std::filesystem::path directory(const std::optional<std::string>& appGroupIdentifier);

    // The archive in the folder, refused as too large above `sizeLimit` bytes before it is read;
    // a missing file is FileError notFound.
    static WidgetArchive read(const std::filesystem::path& folder);

    // Makes the folder and its missing parents (mode 0700), then replaces the archive atomically.
    // An archive that encodes to more than `sizeLimit` bytes is FileError outOfSpace, one that a
    // reader would refuse is FileError corrupt; either way nothing is written and the old file stays.
    static void write(const WidgetArchive& archive, const std::filesystem::path& folder);
};

}  // namespace kelvo

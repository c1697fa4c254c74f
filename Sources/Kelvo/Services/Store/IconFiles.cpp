/*
 * Turns an icon name into a path inside the given directory and reads it with a size limit,
 * reporting a rejected name and a failed read alike as absent.
 */
#include "Kelvo/Services/Store/IconFiles.hpp"

#include "KelvoCore/Model/IconFileName.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {

std::optional<std::filesystem::path> IconFiles::path(const std::filesystem::path& directory,
                                                     std::string_view iconFile) {
    // Drops any folders in the name: "a/../b.png" becomes "b.png".
    const std::string lastComponent = std::filesystem::path(iconFile).filename().string();
    if (!isSafeIconFileName(lastComponent)) return std::nullopt;
    return directory / lastComponent;
}

std::optional<std::string> IconFiles::read(const std::filesystem::path& directory, std::string_view iconFile) {
    const auto file = path(directory, iconFile);
    if (!file) return std::nullopt;
    auto contents = RegularFile::read(*file, readLimit);
    if (contents.error) return std::nullopt;
    return std::move(contents.bytes);
}

}  // namespace kelvo

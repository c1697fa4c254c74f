/*
 * Tries the candidates in order against the disk at each call; home is returned unchecked.
 */
#include "Kelvo/Views/MainWindow/FileDialogStart.hpp"

namespace kelvo {

std::filesystem::path FileDialogStart::folder(const std::optional<std::filesystem::path>& lastChosen,
                                              const std::filesystem::path& documents, const std::filesystem::path& home) {
    // With an error code, a path that cannot be examined counts as no directory instead of
    // throwing.
    std::error_code error;
    if (lastChosen && std::filesystem::is_directory(*lastChosen, error)) return *lastChosen;
    if (std::filesystem::is_directory(documents, error)) return documents;
    return home;
}

}  // namespace kelvo

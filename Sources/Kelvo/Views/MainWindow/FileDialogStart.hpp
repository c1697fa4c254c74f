#pragma once

#include <filesystem>
#include <optional>

namespace kelvo {

// The folder a file dialog opens in: where the user last chose a file, while that folder is still
// there, else the documents folder, else home; never the folder Kelvo was started from.
class FileDialogStart {
public:
    FileDialogStart() = delete;

    static std::filesystem::path folder(const std::optional<std::filesystem::path>& lastChosen,
                                        const std::filesystem::path& documents, const std::filesystem::path& home);
};

}  // namespace kelvo

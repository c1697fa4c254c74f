#pragma once

#include <filesystem>
#include <optional>

#include <QString>

namespace kelvo {

// Unpacks an update's .tar.gz: regular files, folders and links whose target stays inside, nothing
// else. Absolute paths, "..", hard links, device files and set-id bits are refused, as is any
// entry that would be written through a link.
class ArchiveUnpacker {
public:
    ArchiveUnpacker() = delete;

    // Into `destination`, which must not exist yet. On failure nothing of it is left and the
    // answer is the reason, a Chinese sentence.
    static std::optional<QString> unpack(const std::filesystem::path& archive, const std::filesystem::path& destination);
};

}  // namespace kelvo

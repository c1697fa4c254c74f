#pragma once

#include <filesystem>
#include <optional>

#include <QString>

namespace kelvo {

// How much one update may unpack to; a signed archive can still be a bomb.
struct UnpackLimits {
    qint64 maximumBytes = qint64(1) << 30;
    int maximumEntries = 100000;
};

// Unpacks an update's .tar.gz: regular files, folders and links that stay inside when followed
// through the other links, nothing else. Absolute paths, "..", hard links, device files and set-id
// bits are refused, as is any entry that would be written through a link, and an archive past the
// limits.
class ArchiveUnpacker {
public:
    ArchiveUnpacker() = delete;

    // Into `destination`, which must not exist yet. On failure nothing of it is left and the
    // answer is the reason, a Chinese sentence.
    static std::optional<QString> unpack(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                         UnpackLimits limits = {});
};

}  // namespace kelvo

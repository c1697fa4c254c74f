#pragma once

#include <optional>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"

namespace kelvo {

// This computer's device id: a random UUID made once and kept in its own folder, never under the
// shared root, so that two computers never pick the same files to write.
class DeviceIdentity {
public:
    DeviceIdentity() = delete;

    // The kept id, else a new one written first; none when it cannot be kept.
    static std::optional<UUID> load(const FolderCloudConfiguration& configuration);
    // A new id in place of the kept one, for a computer that found its files written by another
    // (a copied home folder); none when it cannot be kept.
    static std::optional<UUID> replace(const FolderCloudConfiguration& configuration);
};

}  // namespace kelvo

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "KelvoFiles/ConfinedPath.hpp"

namespace kelvo {

// The assets/ folder of a cloud database: bytes kept under their SHA-256, written once by whichever
// computer needs them first (the same name always holds the same bytes).
class CloudAssetStore {
public:
    static constexpr std::size_t maxAssetBytes = 16 * 1024 * 1024;

    explicit CloudAssetStore(ConfinedPath folder) : folder_(std::move(folder)) {}

    // Writes the bytes unless their asset exists; gives their hash. A link in place of the asset
    // (or on the way to it) is refused (ELOOP), not replaced.
    std::string put(const std::string& bytes, std::error_code& error) const;
    // The bytes of a hash that passed CloudNames::isAssetHash, when they are there whole.
    std::optional<std::string> get(const std::string& hash) const;
    // A valid hash whose bytes are not here whole yet but may still arrive: no file of that name,
    // one within the size limit that does not hold them (yet), or a link, which is never read but
    // may still be replaced by the file.
    bool isAwaited(const std::string& hash) const;
    // The link in place of the hash's asset or on the way to it, as shown.
    std::optional<std::filesystem::path> linkInPlaceOf(const std::string& hash) const;

private:
    ConfinedPath folder_;
};

}  // namespace kelvo

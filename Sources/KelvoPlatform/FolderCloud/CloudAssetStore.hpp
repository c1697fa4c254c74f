#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kelvo {

// The assets/ folder of a cloud database: bytes kept under their SHA-256, written once by whichever
// computer needs them first (the same name always holds the same bytes).
class CloudAssetStore {
public:
    static constexpr std::size_t maxAssetBytes = 16 * 1024 * 1024;

    explicit CloudAssetStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes the bytes unless their asset exists; gives their hash.
    std::string put(const std::string& bytes, std::error_code& error) const;
    // The bytes of a hash that passed CloudNames::isAssetHash, when they are there whole.
    std::optional<std::string> get(const std::string& hash) const;
    // A valid hash whose bytes are not here whole yet but may still arrive: no file of that name,
    // or one within the size limit that does not hold them (yet).
    bool isAwaited(const std::string& hash) const;

private:
    std::filesystem::path folder_;
};

}  // namespace kelvo

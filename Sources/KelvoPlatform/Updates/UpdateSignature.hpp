#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// Ed25519 signatures over update archives.
class UpdateSignature {
public:
    UpdateSignature() = delete;

    // The 32 bytes of a Base64 public key; absent for anything else.
    static std::optional<std::string> decodePublicKey(std::string_view base64);

    // What a release signs: the build and version the feed announces with the archive's length and
    // SHA-256 (lower-case hex), so that a signed archive cannot be announced as another build.
    // Lines joined by "\n" without a final one; the version, free text, comes last:
    //   kelvo-update-archive
    //   build:<build>
    //   length:<decimal length>
    //   sha256:<hex>
    //   version:<version>
    static std::string signedMessage(std::string_view build, std::string_view version, std::uint64_t length,
                                     std::string_view archiveSha256);

    static bool verify(std::string_view publicKey, std::string_view message, std::string_view signature);
};

}  // namespace kelvo

#pragma once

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

    static bool verify(std::string_view publicKey, std::string_view message, std::string_view signature);
};

}  // namespace kelvo

/*
 * Builds the text a release signs and checks Ed25519 signatures over it through OpenSSL's EVP
 * interface. A caller decodes the public key, rebuilds the message from the announced values and
 * passes both to `verify` with the raw signature bytes. The functions share no state, and the text
 * must match the signed one byte for byte.
 */
#include "KelvoPlatform/Updates/UpdateSignature.hpp"

#include <memory>

#include <openssl/evp.h>

#include "KelvoCore/Support/Base64.hpp"

namespace kelvo {
namespace {

constexpr std::size_t keyBytes = 32;
constexpr std::size_t signatureBytes = 64;

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::optional<std::string> UpdateSignature::decodePublicKey(std::string_view base64) {
    std::optional<std::string> key = base64Decode(base64);
    if (!key || key->size() != keyBytes) return std::nullopt;
    return key;
}

std::string UpdateSignature::signedMessage(std::string_view build, std::string_view version, std::uint64_t length,
                                           std::string_view archiveSha256) {
    std::string message = "kelvo-update-archive\nbuild:";
    message.append(build).append("\nlength:").append(std::to_string(length)).append("\nsha256:");
    message.append(archiveSha256).append("\nversion:").append(version);
    return message;
}

bool UpdateSignature::verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    // Both sizes are checked before any OpenSSL call; a signature still in Base64 would fail here.
    if (publicKey.size() != keyBytes || signature.size() != signatureBytes) return false;
    const std::unique_ptr<EVP_PKEY, FreeKey> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()));
    const std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    if (!key || !context) return false;
    // Ed25519 hashes internally, so the digest argument must stay null and the message goes in
    // whole, in one call.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so only 1
    // counts as verified.
    return EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

}  // namespace kelvo

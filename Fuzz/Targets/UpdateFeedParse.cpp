/*
 * Reads fuzz bytes as an update feed and traps when the parsed items break a rule of ordering or
 * signing. A public key derived once from the seed key serves the later runs too. The items first
 * yield a newest one, then meet each other in ordered pairs, and both messages of a pair are built
 * over the same fixed archive digest. Input the parser refuses by exception ends the run quietly.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QUrl>
#include <openssl/evp.h>

#include "FuzzInput.hpp"
#include "KelvoPlatform/Updates/UpdateFeed.hpp"
#include "KelvoPlatform/Updates/UpdateSignature.hpp"
#include "SeedSigning.hpp"

namespace {

std::string seedPublicKey() {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seedSigningKey, sizeof seedSigningKey), EVP_PKEY_free);
    unsigned char bytes[32];
    // The length goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t length = sizeof bytes;
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), bytes, &length) != 1) throw std::runtime_error("no key");
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::string messageOf(const kelvo::UpdateItem& item) {
    return kelvo::UpdateSignature::signedMessage(item.build.toStdString(), item.version.toStdString(),
                                                 static_cast<std::uint64_t>(item.length), seedArchiveSha256);
}

bool sameAnnouncement(const kelvo::UpdateItem& left, const kelvo::UpdateItem& right) {
    return left.build == right.build && left.version == right.version && left.length == right.length;
}

}  // namespace

// The feed a server sends: its items, the newest above the running build, builds in one order,
// and what each signature covers: two items that announce different builds, versions or lengths
// never sign the same message, so a signed archive cannot be passed off as another item.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built outside the try block, so a key that cannot be made is not mistaken for a refused
    // feed.
    static const std::string publicKey = seedPublicKey();
    std::vector<kelvo::UpdateItem> items;
    try {
        items = kelvo::UpdateFeed::parse(fuzzInput(data, size), QUrl(QStringLiteral("https://updates.kelvo.invalid/feed.json")));
    } catch (const std::exception&) {
        return 0;
    }
    const auto newest = kelvo::UpdateFeed::newest(items, QStringLiteral("1.0"));
    // A build that cannot be compared counts as 0 here and traps, just like one equal to 1.0.
    if (newest && kelvo::UpdateFeed::compareBuilds(newest->build, QStringLiteral("1.0")).value_or(0) <= 0) __builtin_trap();
    for (const kelvo::UpdateItem& left : items) {
        const std::string signature(left.signature.constData(), static_cast<std::size_t>(left.signature.size()));
        const bool signedHere = kelvo::UpdateSignature::verify(publicKey, messageOf(left), signature);
        for (const kelvo::UpdateItem& right : items) {
            const auto order = kelvo::UpdateFeed::compareBuilds(left.build, right.build);
            const auto reverse = kelvo::UpdateFeed::compareBuilds(right.build, left.build);
            // Each item also meets itself here, where its order must equal its own negation, so
            // only 0 passes.
            if (!order || !reverse || *order != -*reverse) __builtin_trap();
            if (sameAnnouncement(left, right)) continue;
            if (messageOf(left) == messageOf(right)) __builtin_trap();
            if (signedHere && kelvo::UpdateSignature::verify(publicKey, messageOf(right), signature)) __builtin_trap();
        }
    }
    return 0;
}

#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/Base64.hpp"

// Icon bytes in backups and widget archives arrive as Base64; what decodes survives a round trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzInput(data, size);
    const auto bytes = kelvo::base64Decode(text);
    if (bytes && kelvo::base64Decode(kelvo::base64Encode(*bytes)) != bytes) __builtin_trap();
    return 0;
}

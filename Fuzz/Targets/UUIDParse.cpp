#include "FuzzInput.hpp"
#include "KelvoCore/Support/UUID.hpp"

// Ids arrive in every document; what parses writes back as the same id.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto id = kelvo::UUID::parse(fuzzInput(data, size))) {
        const auto again = kelvo::UUID::parse(id->uuidString());
        if (!again || again->uuidString() != id->uuidString()) __builtin_trap();
    }
    return 0;
}

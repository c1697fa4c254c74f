#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/Json.hpp"

// The JSON reader every decoder stands on, and the writers it feeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const kelvo::json::Value value = kelvo::json::parse(fuzzInput(data, size));
        (void)kelvo::json::writeCompact(value, true);
        (void)kelvo::json::writePretty(value);
    } catch (const std::exception&) {
    }
    return 0;
}

#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

// A theme file: read into tokens and written back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)kelvo::ThemeTokens::fromJson(kelvo::json::parse(fuzzInput(data, size))).toJson();
    } catch (const std::exception&) {
    }
    return 0;
}

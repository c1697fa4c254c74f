#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"

// The synced custom-theme library: decoded and written back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)kelvo::CustomThemeLibrary::decode(fuzzInput(data, size)).encoded();
    } catch (const std::exception&) {
    }
    return 0;
}

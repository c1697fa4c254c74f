#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/DefaultsValue.hpp"

// The settings file, read as the user defaults load it: one typed value per key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const kelvo::json::Value document = kelvo::json::parse(fuzzInput(data, size));
        if (!document.is_object()) return 0;
        for (const auto& [key, value] : document.items()) (void)kelvo::DefaultsValue::fromJson(value, key);
    } catch (const std::exception&) {
    }
    return 0;
}

#include "Kelvo/Services/Store/RecoveryStoreName.hpp"

#include <algorithm>

namespace kelvo {
namespace {

constexpr std::string_view storeExtension = ".store";

// ASCII only, checked byte by byte: no locale, no regular-expression anchor that a line break
// could satisfy.
constexpr bool isStemCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

bool RecoveryStoreName::isValid(std::string_view name) {
    if (!name.ends_with(storeExtension)) return false;
    const std::string_view stem = name.substr(0, name.size() - storeExtension.size());
    return !stem.empty() && std::all_of(stem.begin(), stem.end(), isStemCharacter);
}

std::optional<std::string> RecoveryStoreName::current(const UserDefaults& defaults) {
    const auto stored = defaults.object(defaultsKey);
    const std::string* name = stored ? stored->as<std::string>() : nullptr;
    if (!name || !isValid(*name)) return std::nullopt;
    return *name;
}

}  // namespace kelvo

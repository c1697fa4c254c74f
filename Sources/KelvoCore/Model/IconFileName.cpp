#include "KelvoCore/Model/IconFileName.hpp"

#include <algorithm>

namespace kelvo {
namespace {

constexpr std::string_view pngExtension = ".png";

// ASCII only: other letters change under Unicode normalisation on some file systems.
constexpr bool isStemCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

bool isSafeIconFileName(std::string_view name) {
    if (!name.ends_with(pngExtension)) return false;
    const std::string_view stem = name.substr(0, name.size() - pngExtension.size());
    return !stem.empty() && std::all_of(stem.begin(), stem.end(), isStemCharacter);
}

}  // namespace kelvo

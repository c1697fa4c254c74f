#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace kelvo {

// Bytes of a bytes attribute, kept apart from text so the two never mix.
struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

// One stored value in SQLite's storage classes: none, integer, real, text, bytes.
using StoreValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

}  // namespace kelvo

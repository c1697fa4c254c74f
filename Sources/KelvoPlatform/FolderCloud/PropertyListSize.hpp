#pragma once

#include <cstddef>

#include "KelvoPlatform/DefaultsValue.hpp"

namespace kelvo {

// How large a dictionary is as a binary property list, the measure of the key-value store's quota.
class PropertyListSize {
public:
    PropertyListSize() = delete;

    static std::size_t binarySize(const DefaultsValue::Map& dictionary);
};

}  // namespace kelvo

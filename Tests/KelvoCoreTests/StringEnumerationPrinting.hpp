#pragma once

#include <ostream>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// Failure messages show the raw value instead of the bytes of the object.
template <StringEnumerationType T>
void PrintTo(const T& value, std::ostream* stream) {
    *stream << value.rawValue();
}

}  // namespace kelvo

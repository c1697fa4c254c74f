#pragma once

#include <cstdio>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo::testing {

// The id 00000000-0000-0000-0000-<number in twelve digits>, so that ids order as their numbers.
inline UUID numberedID(int number) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", number);
    return *UUID::parse(text);
}

}  // namespace kelvo::testing

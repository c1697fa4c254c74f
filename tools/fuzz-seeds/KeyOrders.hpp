#pragma once

#include <string>

namespace kelvo::seeds {

// Our writers sort keys, so a corpus of their output alone never shows a reader a member after the
// last one in key order; these give the same document with every object's members reordered.
enum class KeyOrder {
    reversed,
    // The second half of the members before the first: the last key leads back to the first.
    rotated,
};

// Written compactly.
std::string reordered(const std::string& document, KeyOrder order);

}  // namespace kelvo::seeds

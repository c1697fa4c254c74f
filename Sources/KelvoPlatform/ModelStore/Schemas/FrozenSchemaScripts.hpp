#pragma once

#include <string_view>

namespace kelvo {

// The frozen SQL script of a store version (1…8): its pragmas and table definitions; empty for
// any other number.
std::string_view frozenSchemaScript(int version);

}  // namespace kelvo

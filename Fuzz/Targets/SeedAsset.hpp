#pragma once

#include <string_view>

// The bytes of the one image the change-log seeds keep in their asset store. The fuzzer puts them
// into its own store, so a line naming them by hash reaches the decoding of the row's image.
inline constexpr std::string_view seedAssetBytes = "\x89PNG\r\n\x1a\n seed image";

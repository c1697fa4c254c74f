#pragma once

#include <string_view>

// The key the update seeds are signed with, and the digest their feed's archive stands for: the
// fuzzer checks signatures against the same, so its seeds start out valid.
inline constexpr unsigned char seedSigningKey[32] = {7, 1, 4, 2, 8, 5, 7, 1, 4, 2, 8, 5, 7, 1, 4, 2,
                                                     8, 5, 7, 1, 4, 2, 8, 5, 7, 1, 4, 2, 8, 5, 7, 1};
inline constexpr std::string_view seedArchiveSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

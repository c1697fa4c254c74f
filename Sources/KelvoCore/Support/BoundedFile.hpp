#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvo {

// The whole file, or nothing when it is not a regular file (a link to one is followed), is
// unreadable or exceeds the limit.
std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::uintmax_t limit);

}  // namespace kelvo

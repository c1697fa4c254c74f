#pragma once

#include <filesystem>
#include <system_error>

namespace kelvo {

// Renames a file or folder to a name that must be free: anything already there, even an empty
// folder that a plain rename would replace, makes it fail with EEXIST and is left as it was.
std::error_code renameExclusively(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kelvo

#pragma once

#include <filesystem>
#include <system_error>

namespace kelvo {

// Takes group and other access away from a regular file or a folder that has any, keeping the
// owner's, for files that older versions or other tools made readable by everyone. A symbolic
// link or anything else is left as it is (EINVAL); a missing one is ENOENT.
std::error_code restrictToOwner(const std::filesystem::path& path);

}  // namespace kelvo

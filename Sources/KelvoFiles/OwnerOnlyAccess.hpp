#pragma once

#include <filesystem>
#include <system_error>

namespace kelvo {

// Takes group and other access away from a regular file or a folder that has any, keeping the
// owner's, for files that older versions or other tools made readable by everyone. A symbolic
// link or anything else is left as it is (EINVAL); a missing one is ENOENT.
std::error_code restrictToOwner(const std::filesystem::path& path);

// Makes an empty file only the owner may read or write where nothing is yet, for a file another
// library is about to create at the process's default mode. Whatever is there already, a link
// included, is refused (EEXIST) and left as it is: not even opened, since closing a descriptor of
// an open store would drop this process's locks on it.
std::error_code createOwnerOnly(const std::filesystem::path& file);

}  // namespace kelvo

#pragma once

#include <system_error>

#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/CloudError.hpp"

namespace kelvo {

// What a file operation below the root that failed reports: the link it met on the way, named, or
// else an internal error.
inline CloudError cloudFileError(const ConfinedPath& file, const std::error_code& error) {
    if (error != std::errc::too_many_symbolic_link_levels) return CloudError::cloudKit(CloudError::internalError);
    return CloudError::refusedLink(file.firstLink().value_or(file.shown()));
}

}  // namespace kelvo

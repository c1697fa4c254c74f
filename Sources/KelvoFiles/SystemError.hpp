#pragma once

#include <cerrno>
#include <system_error>

namespace kelvo {

// errno of the call that just failed, as an error code.
inline std::error_code lastSystemError() {
    return std::error_code(errno, std::generic_category());
}

}  // namespace kelvo

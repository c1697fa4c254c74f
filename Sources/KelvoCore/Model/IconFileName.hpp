#pragma once

#include <string_view>

namespace kelvo {

// Whether a day's custom icon file name, which arrives from other devices and from backups, may
// be joined to the icon folder: ASCII letters, digits, "-" and "_", then ".png" once at the end.
// A name that fails is kept in the record but never used as a path.
bool isSafeIconFileName(std::string_view name);

}  // namespace kelvo

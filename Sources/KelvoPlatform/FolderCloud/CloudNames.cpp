/*
 * Tests names by their spelling and never alters them, so a caller can use a name that passed just
 * as it was read.
 */
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

#include <algorithm>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/AppPaths.hpp"

namespace kelvo {

bool CloudNames::isPlainName(std::string_view name) { return AppPaths::isPlainName(name); }

bool CloudNames::isRecordType(std::string_view type) {
    return type == "Event" || type == "EventRevision" || type == "EventAttachment";
}

// The name must equal its own UUID printed again, so a lower-case spelling fails even if it
// parses, and one UUID cannot name two files.
bool CloudNames::isUUIDName(std::string_view name) {
    const auto uuid = UUID::parse(name);
    return uuid && uuid->uuidString() == name;
}

bool CloudNames::isAssetHash(std::string_view hash) {
    return hash.size() == 64 && std::all_of(hash.begin(), hash.end(), [](char character) {
               return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
           });
}

}  // namespace kelvo

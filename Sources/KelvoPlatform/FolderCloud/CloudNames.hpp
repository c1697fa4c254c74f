#pragma once

#include <string_view>

namespace kelvo {

// The checks a name read from the shared root passes before it names a file or reaches the store.
class CloudNames {
public:
    CloudNames() = delete;

    // Account, container and environment names.
    static bool isPlainName(std::string_view name);
    // Event, EventRevision or EventAttachment.
    static bool isRecordType(std::string_view type);
    // Upper-case UUID text, as this computer writes record names and device ids.
    static bool isUUIDName(std::string_view name);
    // 64 lower-case hexadecimal digits.
    static bool isAssetHash(std::string_view hash);
};

}  // namespace kelvo

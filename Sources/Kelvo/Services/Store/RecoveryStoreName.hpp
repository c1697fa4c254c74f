#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The recovery store that opens instead of the account's while the setting recoveryStoreName
// names one. The name becomes a path below the recovery folder, so only a plain file name counts.
class RecoveryStoreName {
public:
    RecoveryStoreName() = delete;

    static constexpr std::string_view defaultsKey = "recoveryStoreName";

    // Letters, digits, "_" and "-", then ".store", and nothing else: no folder, no second dot,
    // no trailing line break.
    static bool isValid(std::string_view name);

    // The stored name when it is a text that is valid; absent otherwise.
    static std::optional<std::string> current(const UserDefaults& defaults);
};

}  // namespace kelvo

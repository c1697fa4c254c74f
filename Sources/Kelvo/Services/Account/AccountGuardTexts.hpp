#pragma once

#include <string_view>

namespace kelvo::AccountGuardTexts {

// Sentences the account guard sets in more than one flow.
inline constexpr std::string_view checking = "正在核对 iCloud 账号…";
// Followed by the error's description.
inline constexpr std::string_view preparationFailure = "本地副本迁移未完成，原库已保留：";

}  // namespace kelvo::AccountGuardTexts

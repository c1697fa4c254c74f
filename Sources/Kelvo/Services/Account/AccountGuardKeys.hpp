/*
 * Names the user-defaults entries that carry the guard's decisions across a restart; renaming one
 * abandons the values already stored.
 */
#pragma once

#include <string_view>

namespace kelvo::AccountGuardKeys {

// The account guard's bookkeeping in the user defaults.
inline constexpr std::string_view account = "syncAccountUserRecordName";
inline constexpr std::string_view paused = "syncPausedByAccountSwitch";
inline constexpr std::string_view adoptAfterRestart = "syncAdoptNewAccountAfterRestart";
inline constexpr std::string_view lastScope = "syncLastCloudScope";
// CloudSyncMode::current() reads this entry through a literal of its own, so both strings must
// stay equal.
inline constexpr std::string_view userEnabled = "syncUserEnabled";
inline constexpr std::string_view generationPrefix = "syncGeneration-";

}  // namespace kelvo::AccountGuardKeys

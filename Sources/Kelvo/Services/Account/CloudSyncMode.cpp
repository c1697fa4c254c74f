/*
 * Decides the sync mode by letting each reason against syncing return first; only then does a
 * non-empty container name from the bundle give a private database, so an empty name counts as
 * none.
 */
#include "Kelvo/Services/Account/CloudSyncMode.hpp"

#include "Kelvo/Services/Store/RecoveryStoreName.hpp"

namespace kelvo {

CloudSyncMode CloudSyncMode::current(const BundleInfo& bundle, const UserDefaults& defaults, bool isPreview) {
    if (isPreview) return disabled();
    const auto userEnabled = defaults.object("syncUserEnabled");
    if (userEnabled) {
        if (const bool* enabled = userEnabled->as<bool>(); enabled && !*enabled) return disabled();
    }
    if (RecoveryStoreName::current(defaults)) return disabled();
    const auto container = bundle.string("KelvoICloudContainer");
    if (container && !container->empty()) return privateDatabase(*container);
    return disabled();
}

}  // namespace kelvo

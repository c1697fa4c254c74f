#pragma once

#include <functional>
#include <memory>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Sync/PreferencesSync.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// The guarded peer's preference sync with its own theme store in the account's folder, started
// and stopped as the application does. Commands start with "prefs.".
class PeerPreferences {
public:
    PeerPreferences(AccountGuard& guard, UserDefaults& defaults, const BundleInfo& bundle,
                    FolderCloudConfiguration configuration, Scheduler& scheduler);

    void start(const CloudSyncMode& mode) { sync_->start(mode); }
    void stop() { sync_->stop(); }

    // prefs.set {key, value}, prefs.makeTheme {id}, prefs.state.
    json::Value handle(const json::Value& command);

private:
    json::Value state() const;

    AccountGuard& guard_;
    UserDefaults& defaults_;
    std::unique_ptr<ThemeStore> themes_;
    std::unique_ptr<GuardedPreferencesSyncNeighbours> neighbours_;
    std::unique_ptr<PreferencesSync> sync_;
    int dataChanges_ = 0;
};

}  // namespace kelvo

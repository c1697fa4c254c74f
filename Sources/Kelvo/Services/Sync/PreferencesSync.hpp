#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Sync/PreferencesCloudStorage.hpp"
#include "Kelvo/Services/Sync/PreferencesSyncNeighbours.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/Scheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Carries themeId, sortMode and timeZoneIdentifier and the custom-theme library between the
// user's computers through the cloud key-value store. Nothing is pushed before the store's first
// change of a start has arrived; remote values are applied only when they are valid here; a theme
// picked here wins over a remote one until it has been pushed; a remote pick of a custom theme not
// received yet waits for its theme. Every notice is handled on a later turn of the scheduler, and
// only while the start it was observed under is current. Main thread only.
class PreferencesSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<std::string> themeSyncError READ themeSyncError NOTIFY themeSyncErrorChanged)

public:
    struct Environment {
        PreferencesSyncNeighbours& neighbours;
        UserDefaults& defaults;
        Scheduler& scheduler;
        // Made at the first start that may sync, then kept for the run.
        std::function<std::unique_ptr<PreferencesCloudStorage>()> makeStore;
        std::string themeLibraryKey;
        // Whether this instance writes local-preferences.json, raises the data-changed signal after
        // applying remote preferences and reports an account change of the store.
        bool persistScopedPreferences = true;
        std::function<Date()> now;
    };

    explicit PreferencesSync(Environment environment, QObject* parent = nullptr);
    ~PreferencesSync() override;

    // The process's own: the account guard, the shared theme store, the standard defaults and the
    // folder cloud's key-value store.
    static PreferencesSync& shared();

    // "customThemes.v1." and the SHA-256 of the bundle's cloud container, "/" and environment,
    // each "local" when it is not a text.
    static std::string themeLibraryKey(const BundleInfo& bundle);

    void start(const CloudSyncMode& mode);
    void stop();

    bool isActive() const { return active_; }
    const std::optional<std::string>& themeSyncError() const { return themeSyncError_; }
    const std::optional<Date>& lastRemoteApplyAt() const { return lastRemoteApplyAt_; }
    // A remote pick of a custom theme this computer has no record of yet.
    const std::optional<std::string>& pendingThemeID() const { return pendingThemeID_; }
    // A theme picked here that has not been pushed yet.
    bool localSelectionPending() const { return localSelectionPending_; }

    // The value when it is a text this computer accepts for the key (SyncedPreferences::syncedKeys).
    std::optional<std::string> validated(const DefaultsValue& value, std::string_view key) const;

signals:
    void themeSyncErrorChanged();

private:
    // Each task of a start carries the generation it was made under and runs only while it is current.
    void post(std::uint64_t generation, std::function<void()> work);
    void defaultsChanged();
    void persistLocalPreferences();
    void setThemeSyncError(std::optional<std::string> text);

    void receiveRemoteChange(const std::vector<std::string>& keys, std::optional<int> reason);
    void pushLocalChanges();
    // Throws EventValidationError (and what the theme store throws) when the merge cannot be done.
    void mergeRemoteThemes();
    // Writes the library when it has records and differs from the store's; throws when it may not.
    void pushThemeLibrary();
    // Whether a remote "themeId" waits for its theme or names a deleted one, updating `pendingThemeID`.
    bool holdsBackRemoteTheme(const DefaultsValue& remote);
    std::optional<std::string> currentThemeID() const;

    Environment environment_;
    std::unique_ptr<PreferencesCloudStorage> store_;
    std::unique_ptr<QObject> observers_;
    std::optional<Date> lastRemoteApplyAt_;
    std::optional<std::string> themeSyncError_;
    bool applyingRemote_ = false;
    bool active_ = false;
    std::uint64_t generation_ = 0;
    bool initialSyncComplete_ = false;
    std::optional<std::string> pendingThemeID_;
    std::optional<std::string> observedThemeID_;
    bool localSelectionPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelvo

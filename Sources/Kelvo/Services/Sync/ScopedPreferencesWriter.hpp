#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QMetaObject>

#include "Kelvo/Services/Sync/SyncedPreferences.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Keeps the account's local-preferences.json in step with the user defaults whether or not
// preference sync runs, so a choice made while sync is off survives the next launch's restore.
// Main thread only.
class ScopedPreferencesWriter {
public:
    // The folder the file belongs in now; absent while the copy keeps no preferences of its own
    // (no account, the preview, a recovery store).
    using Folder = std::function<std::optional<std::filesystem::path>()>;

    ScopedPreferencesWriter(UserDefaults& defaults, Folder folder);
    ~ScopedPreferencesWriter();
    ScopedPreferencesWriter(const ScopedPreferencesWriter&) = delete;
    ScopedPreferencesWriter& operator=(const ScopedPreferencesWriter&) = delete;

    // From now on every change of a synced preference writes the file; a second call does nothing.
    void start();
    bool isStarted() const { return static_cast<bool>(connection_); }

    // Writes the current values now (making the folder when missing); failures leave the last file.
    void write();

private:
    void defaultsChanged();

    UserDefaults& defaults_;
    Folder folder_;
    QMetaObject::Connection connection_;
    SyncedPreferences::Values seen_;
};

}  // namespace kelvo

/*
 * Takes a snapshot of the synced preferences, compares it with the current values at each
 * user-defaults change and rewrites the account's file only when they differ. write() renews the
 * snapshot on every call.
 */
#include "Kelvo/Services/Sync/ScopedPreferencesWriter.hpp"

#include <QObject>

#include "KelvoFiles/PrivateFolders.hpp"

namespace kelvo {

ScopedPreferencesWriter::ScopedPreferencesWriter(UserDefaults& defaults, Folder folder)
    : defaults_(defaults), folder_(std::move(folder)) {}

ScopedPreferencesWriter::~ScopedPreferencesWriter() {
    // The connected lambda captures this without a context object, so the connection has to be cut
    // before the members go.
    QObject::disconnect(connection_);
}

void ScopedPreferencesWriter::start() {
    if (connection_) return;
    seen_ = SyncedPreferences::current(defaults_);
    connection_ = QObject::connect(&defaults_, &UserDefaults::didChange, [this] { defaultsChanged(); });
}

void ScopedPreferencesWriter::write() {
    seen_ = SyncedPreferences::current(defaults_);
    const std::optional<std::filesystem::path> folder = folder_();
    if (!folder || PrivateFolders::create(*folder)) return;
    (void)SyncedPreferences::write(*folder, seen_);
}

void ScopedPreferencesWriter::defaultsChanged() {
    // Every bookkeeping write also reports a change; only the three preferences matter here.
    if (SyncedPreferences::current(defaults_) == seen_) return;
    write();
}

}  // namespace kelvo

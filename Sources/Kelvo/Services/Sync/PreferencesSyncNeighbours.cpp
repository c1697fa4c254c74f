/*
 * Connects preference sync to the account guard, the theme store and the defaults, mostly by
 * forwarding calls. Its one real decision is whether syncing is allowed, which is worked out
 * afresh from the current state on each call. Since sync asks at start and again before every push
 * or remote change, a pause set midway stops the next exchange without a restart of sync.
 */
#include "Kelvo/Services/Sync/PreferencesSyncNeighbours.hpp"

#include <QObject>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AccountGuardKeys.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

GuardedPreferencesSyncNeighbours::GuardedPreferencesSyncNeighbours(AccountGuard& guard, ThemeStore& themes,
                                                                   const UserDefaults& defaults, bool isPreview,
                                                                   std::function<void()> dataChanged)
    : guard_(guard), themes_(themes), defaults_(defaults), isPreview_(isPreview), dataChanged_(std::move(dataChanged)) {}

bool GuardedPreferencesSyncNeighbours::maySync() const {
    if (isPreview_) return false;
    // Any single condition is enough to refuse: preview, the paused flag, blocked writes, a
    // required restart or the identity monitor.
    if (defaults_.boolean(AccountGuardKeys::paused)) return false;
    if (guard_.writesBlocked() || guard_.requiresRestart()) return false;
    return !guard_.identityMonitor().blocksWrites();
}

std::vector<std::string> GuardedPreferencesSyncNeighbours::themeIDs() const {
    std::vector<std::string> ids;
    for (const ThemeTokens& theme : themes_.themes()) ids.push_back(theme.id);
    return ids;
}

std::optional<std::string> GuardedPreferencesSyncNeighbours::themeStorageError() const { return themes_.storageError(); }

const CustomThemeLibrary& GuardedPreferencesSyncNeighbours::themeLibrary() const { return themes_.library(); }

void GuardedPreferencesSyncNeighbours::mergeCloudThemes(const std::string& data) { themes_.mergeCloudData(data); }

void GuardedPreferencesSyncNeighbours::observeThemeChanges(QObject* context, std::function<void()> handler) {
    // The connection lives as long as the context, so sync ends it by destroying its observer
    // object.
    QObject::connect(&themes_, &ThemeStore::didChange, context, std::move(handler));
}

void GuardedPreferencesSyncNeighbours::writeLocalPreferences() { guard_.preferencesWriter().write(); }

void GuardedPreferencesSyncNeighbours::dataChanged() {
    // The callback may be empty, in which case nothing is announced.
    if (dataChanged_) dataChanged_();
}

void GuardedPreferencesSyncNeighbours::accountDidChange() { guard_.accountDidChange(); }

}  // namespace kelvo

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Themes/CustomThemeLibrary.hpp"

class QObject;

namespace kelvo {

class AccountGuard;
class ThemeStore;
class UserDefaults;

// What preference sync reads and sets off around it: the sync permission, the theme library, the
// one writer of local-preferences.json, the data-changed signal and the account guard.
class PreferencesSyncNeighbours {
public:
    virtual ~PreferencesSyncNeighbours() = default;

    // Whether syncing is allowed at this moment.
    virtual bool maySync() const = 0;

    // The ids of every theme this computer can show, built-in and custom.
    virtual std::vector<std::string> themeIDs() const = 0;
    virtual std::optional<std::string> themeStorageError() const = 0;
    virtual const CustomThemeLibrary& themeLibrary() const = 0;
    // Merges a cloud copy of the library; throws what decoding or the theme store threw.
    virtual void mergeCloudThemes(const std::string& data) = 0;
    // Calls `handler` after every committed change of the custom themes, until `context` is destroyed.
    virtual void observeThemeChanges(QObject* context, std::function<void()> handler) = 0;

    // Writes the account's local-preferences.json from the user defaults now.
    virtual void writeLocalPreferences() = 0;
    virtual void dataChanged() = 0;
    // The store reported another account: the copy is protected and the run ends.
    virtual void accountDidChange() = 0;
};

// The neighbours of a copy kept by an account guard: syncing is allowed unless this is the preview,
// the copy is paused by an account switch or read-only, a restart is due or an account check
// blocks writes (in that order).
class GuardedPreferencesSyncNeighbours : public PreferencesSyncNeighbours {
public:
    GuardedPreferencesSyncNeighbours(AccountGuard& guard, ThemeStore& themes, const UserDefaults& defaults,
                                     bool isPreview, std::function<void()> dataChanged);

    bool maySync() const override;
    std::vector<std::string> themeIDs() const override;
    std::optional<std::string> themeStorageError() const override;
    const CustomThemeLibrary& themeLibrary() const override;
    void mergeCloudThemes(const std::string& data) override;
    void observeThemeChanges(QObject* context, std::function<void()> handler) override;
    void writeLocalPreferences() override;
    void dataChanged() override;
    void accountDidChange() override;

private:
    AccountGuard& guard_;
    ThemeStore& themes_;
    const UserDefaults& defaults_;
    bool isPreview_;
    std::function<void()> dataChanged_;
};

}  // namespace kelvo

// One exchange of preference sync with the key-value store: applying a change that came from
// another computer, pushing the local state, and merging the custom-theme library both ways.

#include <algorithm>
#include <exception>

#include "Kelvo/Services/Sync/PreferencesSync.hpp"
#include "Kelvo/Services/Sync/SyncedPreferences.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/PropertyListSize.hpp"

namespace kelvo {
namespace {

constexpr std::string_view themeIdKey = "themeId";
constexpr std::string_view failurePrefix = "主题同步未完成：";
constexpr std::string_view libraryTooLarge = "iCloud 偏好空间不足，主题已保存在本机";
constexpr std::string_view libraryNotBytes = "云端主题库格式无效，已保留本机主题";
constexpr std::string_view quotaViolation = "iCloud 偏好空间不足，自定义主题仍保存在本机。请减少不用的主题后重试。";

std::string describe(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const json::DecodingError*>(&error)) return decoding->description();
    return error.what();
}

// Values count as equal when they read as the same text, so a number and its text are one value.
bool sameText(const DefaultsValue& one, const DefaultsValue& other) {
    const std::optional<std::string> text = UserDefaults::text(one);
    return text && text == UserDefaults::text(other);
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

void PreferencesSync::mergeRemoteThemes() {
    if (const std::optional<std::string> error = environment_.neighbours.themeStorageError()) throw EventValidationError(*error);
    if (!store_) return;
    const std::optional<DefaultsValue> remote = store_->object(environment_.themeLibraryKey);
    if (!remote) return;
    const auto* bytes = remote->as<DefaultsValue::Bytes>();
    if (!bytes) throw EventValidationError(libraryNotBytes);
    environment_.neighbours.mergeCloudThemes(std::string(bytes->bytes.begin(), bytes->bytes.end()));
}

void PreferencesSync::pushThemeLibrary() {
    const CustomThemeLibrary& library = environment_.neighbours.themeLibrary();
    const std::string encoded = library.encoded();
    // An empty library neither clears nor replaces the one of the other computers.
    if (library.records.empty()) return;
    const std::optional<DefaultsValue> remote = store_->object(environment_.themeLibraryKey);
    const auto* remoteBytes = remote ? remote->as<DefaultsValue::Bytes>() : nullptr;
    if (remoteBytes && std::string(remoteBytes->bytes.begin(), remoteBytes->bytes.end()) == encoded) return;

    DefaultsValue value(DefaultsValue::Bytes{std::vector<std::uint8_t>(encoded.begin(), encoded.end())});
    DefaultsValue::Map dictionary = store_->dictionaryRepresentation();
    dictionary.insert_or_assign(environment_.themeLibraryKey, value);
    if (PropertyListSize::binarySize(dictionary) >= CloudKeyValueStore::quotaBytes) throw EventValidationError(libraryTooLarge);
    store_->set(environment_.themeLibraryKey, std::move(value));
}

void PreferencesSync::pushLocalChanges() {
    if (!active_ || !initialSyncComplete_ || !environment_.neighbours.maySync() || applyingRemote_ || !store_) return;
    try {
        mergeRemoteThemes();
        pushThemeLibrary();
    } catch (const std::exception& error) {
        // The three preferences wait for the next exchange too.
        return setThemeSyncError(std::string(failurePrefix) + describe(error));
    }
    for (const std::string_view key : SyncedPreferences::syncedKeys) {
        // A remote pick still waiting for its theme is not overwritten by the local one.
        if (key == themeIdKey && pendingThemeID_) continue;
        const std::optional<DefaultsValue> local = environment_.defaults.object(key);
        if (!local) continue;
        const std::optional<std::string> accepted = validated(*local, key);
        if (!accepted) continue;
        const std::optional<DefaultsValue> remote = store_->object(key);
        if (!remote || !sameText(*remote, *local)) store_->set(std::string(key), *accepted);
        if (key == themeIdKey) localSelectionPending_ = false;
    }
    setThemeSyncError(std::nullopt);
    store_->synchronize();
}

bool PreferencesSync::holdsBackRemoteTheme(const DefaultsValue& remote) {
    const auto* id = remote.as<std::string>();
    if (!id) return false;
    const auto& records = environment_.neighbours.themeLibrary().records;
    const auto record = records.find(*id);
    if (record != records.end() && !record->second.theme) {
        pendingThemeID_.reset();
        return true;
    }
    if (record == records.end() && CustomThemeLibrary::validID(*id)) {
        pendingThemeID_ = *id;
        return true;
    }
    return false;
}

void PreferencesSync::receiveRemoteChange(const std::vector<std::string>& keys, std::optional<int> reason) {
    if (!active_ || !environment_.neighbours.maySync() || !store_ || !reason) return;
    switch (*reason) {
        case CloudKeyValueStore::serverChange:
        case CloudKeyValueStore::initialSyncChange:
            break;
        case CloudKeyValueStore::quotaViolationChange:
            return setThemeSyncError(std::string(quotaViolation));
        case CloudKeyValueStore::accountChange:
            stop();
            if (environment_.persistScopedPreferences) environment_.neighbours.accountDidChange();
            return;
        default:
            return;
    }
    initialSyncComplete_ = true;
    // A pick made here and not pushed yet, or one the defaults observer has not seen yet, wins.
    const bool ignoreRemoteTheme = localSelectionPending_ || currentThemeID() != observedThemeID_;
    if (ignoreRemoteTheme) pendingThemeID_.reset();

    applyingRemote_ = true;
    try {
        mergeRemoteThemes();
    } catch (const std::exception& error) {
        setThemeSyncError(std::string(failurePrefix) + describe(error));
        applyingRemote_ = false;
        return;
    }
    // A change of the library looks at every key again, so a waiting theme pick is applied with it.
    const bool everyKey = *reason == CloudKeyValueStore::initialSyncChange || contains(keys, environment_.themeLibraryKey);
    bool preferenceChanged = false;
    for (const std::string_view key : SyncedPreferences::syncedKeys) {
        if (!everyKey && !contains(keys, key)) continue;
        const std::optional<DefaultsValue> remote = store_->object(key);
        if (key == themeIdKey && (ignoreRemoteTheme || (remote && holdsBackRemoteTheme(*remote)))) continue;
        if (!remote) continue;
        const std::optional<std::string> accepted = validated(*remote, key);
        if (!accepted) continue;
        const std::optional<DefaultsValue> local = environment_.defaults.object(key);
        if (!local || !sameText(*local, *remote)) {
            environment_.defaults.set(key, *accepted);
            preferenceChanged = true;
        }
        if (key == themeIdKey) pendingThemeID_.reset();
    }
    // The pick just applied is not one made here.
    observedThemeID_ = currentThemeID();
    setThemeSyncError(std::nullopt);
    lastRemoteApplyAt_ = environment_.now();
    persistLocalPreferences();
    if (preferenceChanged && environment_.persistScopedPreferences) environment_.neighbours.dataChanged();
    applyingRemote_ = false;
    pushLocalChanges();
}

}  // namespace kelvo

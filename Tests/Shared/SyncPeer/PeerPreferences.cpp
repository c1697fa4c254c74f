/*
 * Runs the synced preferences and themes of one peer and exposes them to JSON commands. Commands
 * change the defaults or import a theme, and the sync object carries such changes through the
 * folder cloud between start and stop. Answers describe the state right after the command, without
 * waiting for the cloud, so a script has to ask again to see what arrives from another peer.
 */
#include "PeerPreferences.hpp"

#include "Kelvo/Services/Sync/FolderCloudPreferencesStorage.hpp"
#include "Kelvo/Services/Sync/SyncedPreferences.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"

namespace kelvo {

namespace fs = std::filesystem;

// Each part refers to the one before: the neighbours use the theme store, and the sync uses the
// neighbours. The guard, defaults and scheduler are held by reference and must outlive this
// object.
PeerPreferences::PeerPreferences(AccountGuard& guard, UserDefaults& defaults, const BundleInfo& bundle,
                                 FolderCloudConfiguration configuration, Scheduler& scheduler)
    : guard_(guard), defaults_(defaults) {
    const fs::path themes = guard.localDirectory() / "Themes";
    themes_ = std::make_unique<ThemeStore>(
        themes, defaults,
        ThemeStore::Environment{QStringLiteral(":/kelvo/resources/themes"), std::nullopt, themes, themes, false, nullptr,
                                [] { return Clock::now(); }});
    neighbours_ = std::make_unique<GuardedPreferencesSyncNeighbours>(guard, *themes_, defaults, false, [this] { ++dataChanges_; });
    // The storage factory keeps its own copy of the configuration, because it can be called after
    // the constructor's parameter is gone.
    sync_ = std::make_unique<PreferencesSync>(PreferencesSync::Environment{
        .neighbours = *neighbours_,
        .defaults = defaults,
        .scheduler = scheduler,
        .makeStore = [configuration, &scheduler] { return std::make_unique<FolderCloudPreferencesStorage>(configuration, scheduler); },
        .themeLibraryKey = PreferencesSync::themeLibraryKey(bundle),
        .persistScopedPreferences = true,
        .now = [] { return Clock::now(); },
    });
}

json::Value PeerPreferences::handle(const json::Value& command) {
    const std::string name = command.value("cmd", "");
    if (name == "prefs.set") {
        // A missing "key" or "value" makes at() throw instead of storing an empty setting.
        defaults_.set(command.at("key").get<std::string>(), command.at("value").get<std::string>());
        return state();
    }
    if (name == "prefs.makeTheme") {
        const std::string id = command.at("id").get<std::string>();
        const json::Value theme = {
            {"id", id}, {"name", "自己的"}, {"background", "#102030"}, {"accent", "#E2B75E"}, {"fontScale", 1},
        };
        const fs::path file = guard_.localDirectory() / (id + "-import.json");
        // Both calls return something truthy on failure, and the file is not attempted when its
        // folder could not be made. For the id "a" it is "a-import.json", beside the Themes folder
        // and not in it.
        if (PrivateFolders::create(file.parent_path()) || AtomicFile::write(file, json::writeCompact(theme))) {
            return {{"error", "the theme file could not be written"}};
        }
        themes_->importTheme(file);
        return state();
    }
    if (name == "prefs.state") return state();
    return {{"error", "unknown command"}};
}

json::Value PeerPreferences::state() const {
    const auto text = [](const std::optional<std::string>& value) { return value ? json::Value(*value) : json::Value(nullptr); };
    json::Value values = json::Value::object();
    for (const std::string_view key : SyncedPreferences::syncedKeys) values[std::string(key)] = text(defaults_.string(key));
    json::Value themes = json::Value::array();
    for (const ThemeTokens& theme : themes_->themes()) themes.push_back(theme.id);
    // Stays null when no saved preferences can be read, which differs from an empty object for a
    // saved but empty set.
    json::Value file = nullptr;
    if (const auto saved = SyncedPreferences::read(guard_.localDirectory())) {
        file = json::Value::object();
        for (const auto& [key, value] : *saved) file[key] = value;
    }
    return {
        {"active", sync_->isActive()},
        {"values", values},
        {"themes", themes},
        {"file", file},
        {"dataChanges", dataChanges_},
        {"error", text(sync_->themeSyncError())},
        {"pending", text(sync_->pendingThemeID())},
    };
}

}  // namespace kelvo

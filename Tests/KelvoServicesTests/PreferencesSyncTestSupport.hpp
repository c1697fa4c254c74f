/*
 * Supplies a preference sync service that runs on memory alone. The storage fake holds the remote
 * values and records the service's writes, the neighbours fake holds the theme library and counts
 * side effects, and the harness joins both to a PreferencesSync with a fixed clock. Tests change
 * the defaults or the storage and then turn the manual scheduler, which delivers the queued
 * notices, so the order of events is theirs to choose. A remote change needs start() first,
 * because the store has no observer before that.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include "Kelvo/Services/Sync/PreferencesCloudStorage.hpp"
#include "Kelvo/Services/Sync/PreferencesSync.hpp"
#include "Kelvo/Services/Sync/PreferencesSyncNeighbours.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo::testing {

// A key-value store in memory: the test puts values there as if another computer wrote them and
// announces the change; the service's writes are recorded in order.
class FakePreferencesStorage : public PreferencesCloudStorage {
public:
    // Tests write here directly, which keeps writtenKeys a record of set() calls alone.
    DefaultsValue::Map values;
    std::vector<std::string> writtenKeys;
    int synchronizations = 0;

    DefaultsValue::Map dictionaryRepresentation() const override { return values; }
    std::optional<DefaultsValue> object(std::string_view key) const override {
        const auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void set(const std::string& key, DefaultsValue value) override {
        // Logged even when the value is the same as before, so a redundant push can be detected.
        writtenKeys.push_back(key);
        values.insert_or_assign(key, std::move(value));
    }
    void synchronize() override { ++synchronizations; }
    void observeExternalChanges(QObject* context, ExternalChange handler) override {
        observers_.emplace_back(context, std::move(handler));
    }

    // Calls the handlers at once, so the values must be in place beforehand. A handler must not
    // add an observer to this storage during the loop, since growing the vector would invalidate
    // the references in use.
    void announce(const std::vector<std::string>& keys, std::optional<int> reason) {
        for (const auto& [context, handler] : observers_) {
            // The QPointer becomes null when its object is destroyed, so a handler whose owner is
            // gone is skipped.
            if (context) handler(keys, reason);
        }
    }
    bool wrote(const std::string& key) const {
        return std::find(writtenKeys.begin(), writtenKeys.end(), key) != writtenKeys.end();
    }

private:
    std::vector<std::pair<QPointer<QObject>, ExternalChange>> observers_;
};

// The theme library, the permission and the effects around the service, recorded.
class FakePreferencesNeighbours : public PreferencesSyncNeighbours {
public:
    bool permitted = true;
    std::vector<std::string> builtInIDs{"system"};
    std::optional<std::string> storageError;
    CustomThemeLibrary library;
    int localWrites = 0;
    int dataChanges = 0;
    int accountChanges = 0;

    bool maySync() const override { return permitted; }
    // Lists the built-in themes and those library records that still hold a theme. A deleted theme
    // keeps its record without one, so with libraryWith({{"gone", false}}) the result is just
    // "system".
    std::vector<std::string> themeIDs() const override {
        std::vector<std::string> ids = builtInIDs;
        for (const auto& [id, record] : library.records) {
            if (record.theme) ids.push_back(id);
        }
        return ids;
    }
    std::optional<std::string> themeStorageError() const override { return storageError; }
    const CustomThemeLibrary& themeLibrary() const override { return library; }
    void mergeCloudThemes(const std::string& data) override {
        const CustomThemeLibrary merged = library.merging(CustomThemeLibrary::decode(data));
        // A merge that changes nothing notifies nobody. Otherwise the library is replaced before
        // the handlers run, so they already read the merged one.
        if (merged == library) return;
        library = merged;
        for (const auto& [context, handler] : observers_) {
            if (context) handler();
        }
    }
    void observeThemeChanges(QObject* context, std::function<void()> handler) override {
        observers_.emplace_back(context, std::move(handler));
    }
    void writeLocalPreferences() override { ++localWrites; }
    void dataChanged() override { ++dataChanges; }
    void accountDidChange() override { ++accountChanges; }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers_;
};

// Starts from the fallback theme so that the remaining tokens are filled in, and takes the given
// id so that the theme agrees with its record's key.
inline ThemeTokens syncedTheme(const std::string& id) {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.id = id;
    theme.name = "自己的";
    theme.background = "#102030";
    return theme;
}

// Copies the encoded text into a byte value, because the service reports a library stored as text
// as invalid.
inline DefaultsValue libraryBytes(const CustomThemeLibrary& library) {
    const std::string encoded = library.encoded();
    return DefaultsValue::Bytes{std::vector<std::uint8_t>(encoded.begin(), encoded.end())};
}

// Builds a library in which false means deleted. {"gone", false} adds the theme at 700,000,000 and
// removes it at 700,000,001; the later time lets the deletion win and leaves a record without a
// theme.
inline CustomThemeLibrary libraryWith(const std::vector<std::pair<std::string, bool>>& themes, double time = 700'000'000) {
    CustomThemeLibrary library;
    for (const auto& [id, kept] : themes) {
        library.update(id, syncedTheme(id), Date(time), UUID::random());
        if (!kept) library.update(id, std::nullopt, Date(time + 1), UUID::random());
    }
    return library;
}

// A service on the fakes, in-memory defaults and a scheduler the test turns.
struct PreferencesSyncHarness {
    static constexpr const char* libraryKey = "customThemes.v1.test";

    // The service is the last member and so is destroyed first, while the scheduler, defaults and
    // neighbours it was given still exist.
    ManualScheduler scheduler;
    UserDefaults defaults;
    FakePreferencesNeighbours neighbours;
    // Owned by the service once made; what the next store will hold until then.
    FakePreferencesStorage* store = nullptr;
    std::unique_ptr<FakePreferencesStorage> nextStore = std::make_unique<FakePreferencesStorage>();
    int storesMade = 0;
    std::unique_ptr<PreferencesSync> sync;

    PreferencesSyncHarness() {
        // Taken before ownership moves to the service. Moving the unique_ptr does not move the
        // object, so this pointer stays usable for as long as the service keeps its store.
        store = nextStore.get();
        sync = std::make_unique<PreferencesSync>(PreferencesSync::Environment{
            .neighbours = neighbours,
            .defaults = defaults,
            .scheduler = scheduler,
            .makeStore = [this]() -> std::unique_ptr<PreferencesCloudStorage> {
                // nextStore can be handed out once. A second call would return null, and
                // storesMade lets a test see that it happened. The lambda captures this, so the
                // harness must stay where it was built.
                ++storesMade;
                return std::move(nextStore);
            },
            .themeLibraryKey = libraryKey,
            .persistScopedPreferences = true,
            .now = [] { return Date(800'000'000); },
        });
    }

    void start() { sync->start(CloudSyncMode::privateDatabase("iCloud.com.kelvo.app")); }
    // Started, with the store's first exchange (initial sync) handled.
    void startSynced(std::vector<std::string> keys = {}) {
        start();
        remote(std::move(keys), 1);
    }
    void remote(std::vector<std::string> keys, std::optional<int> reason) {
        // The service queues its reaction to an announcement, so runDue is needed before a test
        // can look at the result.
        store->announce(keys, reason);
        scheduler.runDue();
    }
    void local(const std::string& key, DefaultsValue value) {
        // A change of the defaults also reaches the service through the queue. Tests that want the
        // notice to stay unseen set the defaults directly.
        defaults.set(key, std::move(value));
        scheduler.runDue();
    }
    std::optional<std::string> localText(const std::string& key) const { return defaults.string(key); }
    std::optional<DefaultsValue> remoteValue(const std::string& key) const { return store->object(key); }
};

}  // namespace kelvo::testing

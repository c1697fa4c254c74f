/*
 * Times one push of a theme library of about 500,000 encoded bytes, with the cloud storage held in
 * memory. PreferencesSync reads the library from Neighbours and writes it to a MemoryStorage that
 * it creates through makeStore. Setup starts the sync, announces the initial sync and runs the
 * work due. Each iteration then removes the library from the storage, changes one preference and
 * runs the scheduler, which has to bring the library back.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvo/Services/Sync/PreferencesSync.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"

namespace kelvo {
namespace {

class MemoryStorage : public PreferencesCloudStorage {
public:
    DefaultsValue::Map values;

    DefaultsValue::Map dictionaryRepresentation() const override { return values; }
    std::optional<DefaultsValue> object(std::string_view key) const override {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<DefaultsValue>(found->second);
    }
    void set(const std::string& key, DefaultsValue value) override { values.insert_or_assign(key, std::move(value)); }
    void synchronize() override {}
    void observeExternalChanges(QObject*, ExternalChange handler) override { handler_ = std::move(handler); }
    // Calls the handler kept by observeExternalChanges, so it may be used only after one has been
    // registered.
    void announceInitialSync() { handler_({}, 1); }

private:
    ExternalChange handler_;
};

class Neighbours : public PreferencesSyncNeighbours {
public:
    CustomThemeLibrary library;

    bool maySync() const override { return true; }
    std::vector<std::string> themeIDs() const override { return {"system"}; }
    std::optional<std::string> themeStorageError() const override { return std::nullopt; }
    const CustomThemeLibrary& themeLibrary() const override { return library; }
    void mergeCloudThemes(const std::string&) override {}
    void observeThemeChanges(QObject*, std::function<void()>) override {}
    void writeLocalPreferences() override {}
    void dataChanged() override {}
    void accountDidChange() override {}
};

// A library of close to 500,000 encoded bytes (checked every 20 themes: encoding is not free).
CustomThemeLibrary largeLibrary() {
    CustomThemeLibrary library;
    // The size test is the only way out of this loop. It runs at index 0, 20, 40 and so on, so the
    // library ends with one theme more than a multiple of 20 and can pass the mark by up to 20
    // themes.
    for (int index = 0;; ++index) {
        ThemeTokens theme = ThemeTokens::fallback();
        theme.id = "theme-" + std::to_string(index);
        theme.name = "主题 " + std::to_string(index);
        library.update(theme.id, theme, Date(700'000'000), UUID::random());
        if (index % 20 == 0 && library.encoded().size() > 495'000) return library;
    }
}

// One push that writes a library of about 500,000 bytes, the property-list size check included:
// a defaults change handled while the store holds no library yet.
void BM_PushOfAHalfMegabyteLibrary(benchmark::State& state) {
    ManualScheduler scheduler;
    UserDefaults defaults;
    Neighbours neighbours;
    neighbours.library = largeLibrary();
    // Filled in when the sync calls makeStore. The sync owns the storage, so this pointer is valid
    // only after that call and while the sync lives.
    MemoryStorage* store = nullptr;
    PreferencesSync sync({
        .neighbours = neighbours,
        .defaults = defaults,
        .scheduler = scheduler,
        .makeStore = [&store]() -> std::unique_ptr<PreferencesCloudStorage> {
            auto made = std::make_unique<MemoryStorage>();
            store = made.get();
            return made;
        },
        .themeLibraryKey = "customThemes.v1.bench",
        .persistScopedPreferences = false,
        .now = [] { return Date(800'000'000); },
    });
    sync.start(CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"));
    store->announceInitialSync();
    // Runs what the start and the announcement queued, so the first iteration does not pay for it.
    scheduler.runDue();
    const std::string key = "customThemes.v1.bench";
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        // With the key gone, the check after the push proves that this iteration wrote the
        // library.
        store->values.erase(key);
        state.ResumeTiming();
        // Alternates daysDesc and daysAsc, so that every iteration really changes the value.
        defaults.set("sortMode", (flip = !flip) ? "daysDesc" : "daysAsc");
        scheduler.runDue();
        if (!store->values.contains(key)) state.SkipWithError("the library was not written");
    }
    state.counters["libraryBytes"] = static_cast<double>(neighbours.library.encoded().size());
}
BENCHMARK(BM_PushOfAHalfMegabyteLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo

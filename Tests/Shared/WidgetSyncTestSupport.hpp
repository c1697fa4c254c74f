#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Publishing/WidgetSync.hpp"
#include "Kelvo/Services/Publishing/WidgetSyncNeighbours.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

class FakeWidgetSyncNeighbours : public WidgetSyncNeighbours {
public:
    std::optional<std::string> storeError;
    mutable int startupErrorReads = 0;
    std::optional<UUID> pinned;
    // Icon file name to thumbnail; names not listed have no thumbnail.
    std::map<std::string, QImage> thumbnails;
    std::vector<std::string> thumbnailRequests;
    // Thrown by every thumbnail drawn while set.
    std::optional<FileError> thumbnailFailure;
    mutable std::vector<std::pair<std::string, bool>> themeRequests;
    std::function<void()> themeHandler;
    bool restartRequired = false;

    std::optional<std::string> startupError() const override {
        ++startupErrorReads;
        return storeError;
    }
    bool isPinned(const UUID& eventID) const override { return pinned == eventID; }
    ThumbnailSource thumbnailSource() override {
        return [this](const std::string& iconFile, double pointSize, double cornerRadius) {
            return loadThumbnail(iconFile, pointSize, cornerRadius);
        };
    }
    std::optional<QImage> loadThumbnail(const std::string& iconFile, double, double) {
        thumbnailRequests.push_back(iconFile);
        if (thumbnailFailure) throw *thumbnailFailure;
        const auto found = thumbnails.find(iconFile);
        if (found == thumbnails.end()) return std::nullopt;
        return found->second;
    }
    // Every id draws the system palette here; the requests show which theme was asked for.
    ThemeTokens theme(const std::string& id, bool dark) const override {
        themeRequests.emplace_back(id, dark);
        return ThemeStore::systemTheme(dark);
    }
    void observeThemeChanges(QObject*, std::function<void()> handler) override { themeHandler = std::move(handler); }
    bool requiresRestart() const override { return restartRequired; }
};

// Timers as ManualScheduler's. Background work runs at once and its result right after it, unless
// the test holds it back to run it itself.
class HeldWorkScheduler : public ManualScheduler {
public:
    struct Work {
        Task work;
        Task then;
    };
    bool hold = false;
    std::vector<Work> held;

    std::shared_future<void> postInBackground(Task work, Task then) override {
        if (hold) {
            held.push_back(Work{std::move(work), std::move(then)});
        } else {
            work();
            then();
        }
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }
};

// A publisher over a fake store, a temporary app-group folder and a scheduler the test moves.
class PublishingTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    FakeWidgetSyncNeighbours neighbours;
    UserDefaults defaults;
    HeldWorkScheduler scheduler;
    std::vector<Event> days;
    // The failure of the next reads, while set.
    std::optional<FileError> readFailure;
    int reads = 0;
    int directoryCalls = 0;
    std::filesystem::path archiveFolder = folder.path() / "Widgets";
    std::vector<std::string> reloads;
    bool canSchedule = true;
    BundleInfo bundle = BundleInfo::fromJson(R"({"KelvoWidgetAppGroup": "group.com.kelvo.test"})");
    // Takes the place of recording in `reloads` when set before `make()`.
    WidgetSync::ReloadTimelines reloadTimelines;
    std::unique_ptr<WidgetSync> sync;
    std::unique_ptr<QSignalSpy> finished;

    void SetUp() override { make(); }

    void make(const BundleInfo* withBundle = nullptr) {
        finished.reset();
        sync.reset();
        neighbours.startupErrorReads = 0;
        sync = std::make_unique<WidgetSync>(
            [this] {
                ++reads;
                if (readFailure) throw *readFailure;
                auto shared = std::make_shared<std::vector<EventReference>>();
                for (const Event& day : days) shared->push_back(std::make_shared<const Event>(day));
                return WidgetSync::Days(std::move(shared));
            },
            [this] {
                ++directoryCalls;
                return archiveFolder;
            },
            reloadTimelines ? reloadTimelines : [this](const std::string& kind) { reloads.push_back(kind); },
            std::vector<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(2),
                                                   std::chrono::seconds(4)},
            [this] { return canSchedule; },
            WidgetSync::Environment{neighbours, defaults, withBundle ? *withBundle : bundle, scheduler});
        finished = std::make_unique<QSignalSpy>(sync.get(), &WidgetSync::publishFinished);
    }

    Event& addDay(const std::string& name) {
        Event day(Date(700'000'000));
        day.setName(name);
        days.push_back(day);
        return days.back();
    }

    // Moves the scheduler on and waits until every publish started so far has ended.
    void advance(std::chrono::milliseconds elapsed) {
        scheduler.advance(elapsed);
        settle();
    }
    void settle() {
        // Every publish asks for the store's start-up error first and ends with publishFinished.
        ASSERT_TRUE(QTest::qWaitFor([this] { return finished->count() >= neighbours.startupErrorReads; }, 10'000));
    }

    std::filesystem::path archiveFile() const { return archiveFolder / WidgetArchiveStore::filename; }
    std::vector<std::string> reloadPairs(int count) const {
        std::vector<std::string> expected;
        for (int index = 0; index < count; ++index) {
            expected.emplace_back(WidgetSync::singleDayKind);
            expected.emplace_back(WidgetSync::agendaKind);
        }
        return expected;
    }
};

}  // namespace kelvo::testing

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// Hands out what a test queues; records where it was asked to put the local files.
class FakeBackupMerge : public BackupMergeAccess {
public:
    std::function<ImportSummary(ModelContext&)> run;
    std::vector<std::filesystem::path> targets;

    ImportSummary merge(const BackupFile&, ModelContext& context, bool, const std::filesystem::path& localDirectory) override {
        targets.push_back(localDirectory);
        return run ? run(context) : ImportSummary{};
    }
};

// An opened account store with the real icon store in its folder, the clock held at one instant and
// the application zone set. A plain value, so that a table of cases can make one per case.
struct WriteWorld {
    static constexpr double now = 800'000'000;

    TemporaryFolder folder;
    Clock::ScopedOverride clock{Date(now)};
    UserDefaults defaults{folder.file("defaults.json")};
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    AppPaths paths{"com.kelvo.app", folder.file("config"), folder.file("data")};
    FakeAccountGuard guard;
    FakePinStore pins;
    IconStore icons{[this] { return folder.file("Icons"); }};
    FakeShell shell;
    FakeBackupMerge backups;
    std::unique_ptr<DataController> controller;
    ModelContext* context = nullptr;

    WriteWorld() {
        defaults.set("timeZoneIdentifier", std::string("Asia/Shanghai"));
        guard.store = folder.file("default.store");
        guard.local = folder.path();
        controller = open();
        context = &controller->container().mainContext();
    }

    std::unique_ptr<DataController> open() {
        return std::make_unique<DataController>(
            DataController::Environment{guard, pins, icons, defaults, bundle, paths, false, Date(now)},
            DataController::WriteNeighbours{shell, backups});
    }

    static TimeZone zone() { return *TimeZone::named("Asia/Shanghai"); }

    EventDraft newDraft(const std::string& name) const {
        EventDraft draft(Date(now), zone());
        draft.setName(name);
        return draft;
    }

    EventDraft draftOf(const std::shared_ptr<ModelObject>& row) const {
        return EventDraft(EventRowMapping::event(*row, ImageBytes::included), zone(), TimeZone::system(),
                          pins.isPinned(row->get(EventEntity::id)));
    }

    // Saves a new day through the store owner and gives its row.
    std::shared_ptr<ModelObject> savedDay(const std::string& name, bool pinned = false) {
        EventDraft draft = newDraft(name);
        draft.setPinned(pinned);
        controller->save(draft, nullptr, *context, std::nullopt);
        for (const auto& row : context->fetch(EventEntity::all())) {
            if (row->get(EventEntity::name) == name) return row;
        }
        throw std::runtime_error("the saved day is missing");
    }

    std::vector<EventRevision> history(const UUID& eventID) {
        std::vector<EventRevision> revisions;
        for (const auto& row : context->fetch(EventRevisionEntity::withEventID(eventID))) {
            revisions.push_back(EventRevisionRowMapping::revision(*row));
        }
        return revisions;
    }

    // The day's one current version.
    EventRevision tip(const UUID& eventID) {
        const auto tips = RevisionGraph::effectiveTips(history(eventID));
        if (tips.size() != 1) throw std::runtime_error("not one current version");
        return tips.front();
    }

    // Another computer's version of the day, concurrent with its current one; saved.
    EventRevision concurrentVersion(const std::shared_ptr<ModelObject>& row, const std::string& name, double at) {
        Event other = EventRowMapping::event(*row, ImageBytes::omitted);
        other.setName(name);
        // A root of its own: concurrent with every version already there.
        const EventRevision revision(UUID::random(), other.id(), std::nullopt, "mac-2", Date(at), payloadOf(other), {});
        insertRevision(*context, revision);
        context->save();
        return revision;
    }

    // A purge tombstone after the day's current version; saved.
    void purgedElsewhere(const std::shared_ptr<ModelObject>& row) {
        const UUID eventID = row->get(EventEntity::id);
        const EventRevision current = tip(eventID);
        insertRevision(*context, EventRevision(UUID::random(), eventID, current.revisionID(), "mac-2", Date(now + 1),
                                               current.payload()->redacted(Date(now)), {}));
        context->save();
    }

    std::size_t iconFileCount() {
        std::error_code ignored;
        if (!std::filesystem::exists(folder.file("Icons"), ignored)) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.file("Icons")), {}));
    }

    void failNextSaves() {
        context->setSaveHook([](const SaveChanges&, SqliteConnection&) { throw std::runtime_error("磁盘已满"); });
    }
};

struct WriteFixture : ::testing::Test, WriteWorld {};

}  // namespace kelvo::testing

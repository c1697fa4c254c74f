/*
 * Builds an in-process computer from a name: it writes a signed-in account file, opens a file
 * store with the cloud database set, and puts a mirror on that store. A test changes the store
 * through the methods here, runs the shared scheduler, and then reads what the mirror's signals
 * have counted and collected. Computers given the same folder and scheduler share one root and one
 * clock, while their store files and configuration folders differ by name.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// One computer on the shared root, in this process, on the test's scheduler; its store is the file
// `<name>.store` in the folder.
struct MirroredComputer {
    MirroredComputer(const TemporaryFolder& folder, const std::string& name, ManualScheduler& scheduler)
        : storeFile(folder.path() / (name + ".store")) {
        const FolderCloudConfiguration configuration{folder.path() / "root", folder.path() / name};
        SignedInState state;
        state.account = "alice";
        state.status = CloudAccountStatus::available;
        state.write(configuration);
        ModelConfiguration storeConfiguration = ModelConfiguration::file(storeFile);
        storeConfiguration.cloudDatabase = CloudDatabase{"iCloud.com.kelvo.app", "Production"};
        store = std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, storeConfiguration);
        mirror = std::make_unique<StoreMirror>(*store, configuration, scheduler);
        // Both lambdas capture `this`, so the struct has to stay at the address it was built at
        // for as long as the mirror can signal.
        QObject::connect(mirror.get(), &StoreMirror::remoteChange, [this] { ++remoteChanges; });
        QObject::connect(mirror.get(), &StoreMirror::eventChanged, [this](const CloudExchangeEvent& event) {
            // Events without an end date are passed over, so an exchange still under way adds
            // nothing to `ended`.
            if (event.endDate) ended.push_back(event);
        });
    }

    void addDays(int count) {
        ModelContext& context = store->mainContext();
        for (int index = 0; index < count; ++index) {
            // The id ties the day to its revision, so `addDays(3)` inserts six records and stores
            // them with one save. Names start again at 0 on the next call; the random ids keep the
            // days apart.
            const UUID id = UUID::random();
            auto day = ModelObject::make(EventEntity::description());
            day->set(EventEntity::id, id);
            day->set(EventEntity::name, "日子 " + std::to_string(index));
            day->set(EventEntity::createdAt, Clock::now());
            context.insert(day);
            auto revision = ModelObject::make(EventRevisionEntity::description());
            revision->set(EventRevisionEntity::revisionID, UUID::random());
            revision->set(EventRevisionEntity::eventID, id);
            revision->set(EventRevisionEntity::payloadData, Blob{std::string(300, 'p')});
            context.insert(revision);
        }
        context.save();
    }
    std::size_t dayCount() { return static_cast<std::size_t>(store->mainContext().fetchCount(EventEntity::all())); }
    void renameDays(const std::string& name) {
        ModelContext& context = store->mainContext();
        for (const auto& day : context.fetch(EventEntity::all())) day->set(EventEntity::name, name);
        context.save();
    }
    std::vector<std::string> dayNames() {
        std::vector<std::string> names;
        for (const auto& day : store->mainContext().fetch(EventEntity::all())) names.push_back(day->get(EventEntity::name));
        return names;
    }

    std::filesystem::path storeFile;
    // The mirror is built on `*store`, so it is declared after the store and is destroyed before
    // it.
    std::unique_ptr<ModelContainer> store;
    std::unique_ptr<StoreMirror> mirror;
    int remoteChanges = 0;
    // The exchanges that have ended, in order.
    std::vector<CloudExchangeEvent> ended;
};

}  // namespace kelvo::testing

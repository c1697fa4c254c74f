// A computer with a long history keeps its log small, and a computer that joins late still gets
// every day: from the snapshot, a batch at a time.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// One computer on the shared root, in this process, on the test's scheduler.
struct Computer {
    Computer(const testing::TemporaryFolder& folder, const std::string& name, ManualScheduler& scheduler) {
        const FolderCloudConfiguration configuration{folder.path() / "root", folder.path() / name};
        SignedInState state;
        state.account = "alice";
        state.status = CloudAccountStatus::available;
        state.write(configuration);
        ModelConfiguration storeConfiguration = ModelConfiguration::file(folder.path() / (name + ".store"));
        storeConfiguration.cloudDatabase = CloudDatabase{"iCloud.com.kelvo.app", "Production"};
        store = std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, storeConfiguration);
        mirror = std::make_unique<StoreMirror>(*store, configuration, scheduler);
        QObject::connect(mirror.get(), &StoreMirror::remoteChange, [this] { ++remoteChanges; });
    }

    void addDays(int count) {
        ModelContext& context = store->mainContext();
        for (int index = 0; index < count; ++index) {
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

    std::unique_ptr<ModelContainer> store;
    std::unique_ptr<StoreMirror> mirror;
    int remoteChanges = 0;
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
};

TEST(LongHistory, theWriterKeepsWhatIsUnreadOnlyAndALateComputerReadsTheSnapshotInBatches) {
    const testing::TemporaryFolder folder;
    ManualScheduler scheduler;
    Computer writer(folder, "writer", scheduler);
    Computer reader(folder, "reader", scheduler);
    scheduler.runDue();
    writer.addDays(400);
    for (int round = 1; round <= 16; ++round) {
        writer.renameDays("第 " + std::to_string(round) + " 次");
        writer.mirror->exportNow();
        reader.mirror->importNow();
        scheduler.runDue();
    }
    ASSERT_EQ(reader.dayCount(), 400u);

    std::size_t segments = 0;
    std::size_t snapshots = 0;
    std::uintmax_t bytes = 0;
    for (const auto& item : fs::directory_iterator(writer.mirror->ownLog().parent_path())) {
        const std::string name = item.path().filename().string();
        segments += name.starts_with("segment-");
        snapshots += name.starts_with("snapshot-");
        bytes += item.file_size();
    }
    // The reader read along, so at most the segment sealed at the last export is left; the history
    // of sixteen renames of every day shrank to about one line per record.
    EXPECT_LE(segments, 1u);
    EXPECT_EQ(snapshots, 1u);
    EXPECT_LT(bytes, 3 * DeviceLogFolder::sealBytes);

    Computer late(folder, "late", scheduler);
    scheduler.runDue();
    const std::vector<std::string> names = late.dayNames();
    EXPECT_EQ(names.size(), 400u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "第 16 次"), 400);
    EXPECT_GE(late.remoteChanges, 2) << "read in batches";
    EXPECT_FALSE(late.mirror->isImporting());
}

}  // namespace
}  // namespace kelvo

// A computer with a long history keeps its log small, and a computer that joins late still gets
// every day: from the snapshot, a batch at a time.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"
#include "MirroredComputer.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using Computer = testing::MirroredComputer;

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

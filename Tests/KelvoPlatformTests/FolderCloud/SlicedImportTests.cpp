// An import goes into the store a slice of lines a save, one save a turn, so the window is not held
// for a whole batch; what the user does between two slices is met as between two batches.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "MirroredComputer.hpp"

namespace kelvo {
namespace {

using Computer = testing::MirroredComputer;

// The writer adds a slice's worth of days (a day and a revision each), exports, renames them all and
// exports again: one batch of three slices, each day's rename in the last one.
struct SlicedBatch : ::testing::Test {
    static constexpr int days = static_cast<int>(StoreMirror::importSliceLines);

    testing::TemporaryFolder folder;
    ManualScheduler scheduler;
    Computer writer{folder, "writer", scheduler};
    Computer reader{folder, "reader", scheduler};

    void SetUp() override {
        scheduler.runDue();
        writer.addDays(days);
        writer.mirror->exportNow();
        writer.renameDays("改过");
        writer.mirror->exportNow();
    }
    // Runs `work` on the reader once, on the turn after its first save of the import.
    template <typename Work>
    void afterFirstSlice(Work work) {
        QObject::connect(reader.mirror.get(), &StoreMirror::remoteChange, [this, work, done = false]() mutable {
            if (std::exchange(done, true)) return;
            scheduler.post(work);
        });
    }
    std::shared_ptr<ModelObject> firstReaderDay() { return reader.store->mainContext().fetch(EventEntity::all()).front(); }
};

TEST_F(SlicedBatch, goesInASliceASaveAndEndsWithEveryRecordsLastLine) {
    const std::size_t endedBefore = reader.ended.size();
    reader.mirror->importNow();
    scheduler.runDue();

    EXPECT_EQ(reader.remoteChanges, 3) << "three slices, each its own save";
    const std::vector<std::string> names = reader.dayNames();
    EXPECT_EQ(names.size(), static_cast<std::size_t>(days));
    EXPECT_EQ(std::count(names.begin(), names.end(), "改过"), days) << "a record's later line wins across slices";
    ASSERT_EQ(reader.ended.size(), endedBefore + 1);
    EXPECT_TRUE(reader.ended.back().succeeded);

    // The computers' places were kept with the last slice: nothing is taken in twice.
    reader.mirror->importNow();
    scheduler.runDue();
    EXPECT_EQ(reader.remoteChanges, 3);
    EXPECT_EQ(reader.ended.size(), endedBefore + 2);
}

TEST_F(SlicedBatch, aLocalSaveBetweenSlicesWinsOverTheRemoteLinesStillToCome) {
    std::string renamed;
    afterFirstSlice([&] {
        auto day = firstReaderDay();
        renamed = day->get(EventEntity::id).uuidString();
        day->set(EventEntity::name, std::string("本机改的"));
        reader.store->mainContext().save();
    });
    reader.mirror->importNow();
    scheduler.runDue();

    ASSERT_FALSE(renamed.empty());
    for (const auto& day : reader.store->mainContext().fetch(EventEntity::all())) {
        const bool local = day->get(EventEntity::id).uuidString() == renamed;
        EXPECT_EQ(day->get(EventEntity::name), local ? "本机改的" : "改过");
    }
    EXPECT_EQ(reader.dayCount(), static_cast<std::size_t>(days));
}

TEST_F(SlicedBatch, theNextSliceWaitsForUnsavedChanges) {
    std::size_t afterFirst = 0;
    afterFirstSlice([&] {
        afterFirst = reader.dayCount();
        firstReaderDay()->set(EventEntity::name, std::string("还没保存"));
    });
    reader.mirror->importNow();
    scheduler.runDue();
    ASSERT_GT(afterFirst, 0u);
    EXPECT_EQ(reader.dayCount(), afterFirst) << "held while the change is unsaved";
    EXPECT_TRUE(reader.mirror->isImporting());

    reader.store->mainContext().save();
    scheduler.advance(StoreMirror::importRetry);
    EXPECT_EQ(reader.dayCount(), static_cast<std::size_t>(days));
    EXPECT_FALSE(reader.mirror->isImporting());
}

}  // namespace
}  // namespace kelvo

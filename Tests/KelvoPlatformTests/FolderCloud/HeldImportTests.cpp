// The folder watch brings other computers' changes at once and the poll behind it is slow, so an
// import this computer holds back must be tried again soon, not at the next poll.

#include <gtest/gtest.h>

#include "MirroredComputer.hpp"

namespace kelvo {
namespace {

TEST(HeldImport, anImportHeldByUnsavedChangesGoesInSoonAfterTheyAreSaved) {
    const testing::TemporaryFolder folder;
    ManualScheduler scheduler;
    testing::MirroredComputer writer(folder, "writer", scheduler);
    testing::MirroredComputer reader(folder, "reader", scheduler);
    scheduler.runDue();
    writer.addDays(2);
    writer.mirror->exportNow();

    auto unsaved = ModelObject::make(EventEntity::description());
    unsaved->set(EventEntity::id, UUID::random());
    unsaved->set(EventEntity::name, std::string("还没保存"));
    unsaved->set(EventEntity::createdAt, Clock::now());
    reader.store->mainContext().insert(unsaved);
    reader.mirror->importNow();
    scheduler.runDue();
    EXPECT_EQ(reader.dayCount(), 1u) << "the unsaved change comes first";

    reader.store->mainContext().save();
    scheduler.advance(StoreMirror::heldImportRetry);
    ASSERT_LT(StoreMirror::heldImportRetry, StoreMirror::importPoll);
    EXPECT_EQ(reader.dayCount(), 3u);
}

}  // namespace
}  // namespace kelvo

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "Kelvo/KelvoApp/FreedMemoryReturn.hpp"

namespace kelvo {
namespace {

TEST(FreedMemoryReturnTests, ABurstOfChangesEndsInOneReturnOnceItHasSettled) {
    int returns = 0;
    FreedMemoryReturn memory([&returns] { ++returns; }, std::chrono::milliseconds(200));
    for (int change = 0; change < 100; ++change) {
        memory.returnWhenQuiet();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(returns, 0) << "returned during the burst";
    ASSERT_TRUE(QTest::qWaitFor([&returns] { return returns > 0; }, 5000));
    QTest::qWait(600);
    EXPECT_EQ(returns, 1);

    memory.returnNow();
    EXPECT_EQ(returns, 2);
}

// The bytes glibc holds in its arenas, used or free, besides blocks mapped on their own.
std::size_t arenaBytes() { return ::mallinfo2().arena; }

TEST(FreedMemoryReturnTests, AWorkerThreadGivesBackWhatItFreedAfterALargeBlockWasFreed) {
    FreedMemoryReturn::keepThresholdsFixed();
    // A large block freed, as a full read of the store frees its buffers, would raise the
    // threshold under which glibc keeps a freed top. Volatile, so the compiler keeps the pair.
    void* volatile large = std::malloc(16 * 1024 * 1024);
    std::free(large);
    const std::size_t before = arenaBytes();
    std::thread worker([] {
        std::vector<void*> blocks(2048);
        for (void*& block : blocks) block = std::malloc(4096);
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
    });
    worker.join();
    EXPECT_LT(arenaBytes(), before + 1024 * 1024) << "the worker's arena kept the 8 MB it freed";
}

}  // namespace
}  // namespace kelvo

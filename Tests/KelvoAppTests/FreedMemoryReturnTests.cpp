#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvo

/*
 * Checks on a manual clock that due tasks run in posting order, that a task posted by a running
 * one joins the same `runDue`, and that a cancelled task stays out.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KelvoPlatform/ManualScheduler.hpp"

namespace kelvo {
namespace {

using std::chrono::milliseconds;

TEST(ManualScheduler, runsTasksByDueTimeThenPostingOrderAndSkipsCancelledOnes) {
    ManualScheduler scheduler;
    std::vector<std::string> ran;
    scheduler.postAfter(milliseconds(500), [&] { ran.push_back("debounce"); });
    const auto cancelled = scheduler.postAfter(milliseconds(100), [&] { ran.push_back("cancelled"); });
    scheduler.post([&] {
        ran.push_back("first");
        scheduler.post([&] { ran.push_back("posted meanwhile"); });
    });
    scheduler.post([&] { ran.push_back("second"); });
    scheduler.cancel(cancelled);

    scheduler.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted meanwhile"}));
    // The delay counts from time 0: at 499 ms the list still has three entries, and one more
    // millisecond reaches 500 and runs the fourth.
    scheduler.advance(milliseconds(499));
    EXPECT_EQ(ran.size(), 3u);
    scheduler.advance(milliseconds(1));
    EXPECT_EQ(ran.back(), "debounce");
    EXPECT_EQ(scheduler.now(), milliseconds(500));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace kelvo

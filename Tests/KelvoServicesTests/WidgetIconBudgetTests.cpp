/*
 * Checks that the icon budget limits each picture as well as the sum of all accepted pictures, and
 * that a refused picture costs nothing.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "Kelvo/Services/Publishing/WidgetIconBudget.hpp"

namespace kelvo {
namespace {

TEST(WidgetIconBudgetTests, EachPictureAndTheArchiveStayWithinTheirLimits) {
    struct Case {
        const char* name;
        std::vector<std::size_t> pictures;
        std::vector<bool> taken;
    };
    const Case cases[] = {
        {"the largest picture fits, one byte more does not", {65'536, 65'537}, {true, false}},
        {"a refused picture spends nothing", {65'537, 65'536}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetIconBudget budget;
        for (std::size_t index = 0; index < c.pictures.size(); ++index) {
            EXPECT_EQ(budget.take(c.pictures[index]), c.taken[index]) << index;
        }
    }

    // 61 pictures of 65,536 bytes leave 2,304 bytes: later pictures fit only while they are that small.
    WidgetIconBudget budget;
    for (int index = 0; index < 61; ++index) budget.take(65'536);
    // 61 × 65,536 is 3,997,696, so the sum may reach 4,000,000 bytes. This refusal must leave the
    // remainder untouched, or the exact fit of 2,304 on the next line would fail. After that
    // nothing is left, and even one byte is refused.
    EXPECT_FALSE(budget.take(2'305));
    EXPECT_TRUE(budget.take(2'304));
    EXPECT_FALSE(budget.hasRoom());
    EXPECT_FALSE(budget.take(1));
}

}  // namespace
}  // namespace kelvo

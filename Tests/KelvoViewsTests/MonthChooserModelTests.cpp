/*
 * Checks how a typed year and a chosen month become a calendar month, and how the chooser writes
 * that month through its binding. The same reading of the year decides whether a jump writes and
 * closes or does nothing.
 */
#include <gtest/gtest.h>

#include "CalendarFixtures.hpp"
#include "Kelvo/Views/Calendar/MonthChooserModel.hpp"

namespace kelvo {
namespace {

using testing::monthOf;

TEST(MonthChooserModelTests, TheYearIsAnOptionalSignAndAsciiDigitsWithinTheRange) {
    struct Case {
        const char* year;
        int month;
        std::optional<CalendarMonth> target;
    };
    // Years 1 to 2100 and months 1 to 12 pass. Leading zeros don't count, so "02026" is 2026, but
    // a second sign, a space or a full-width digit refuses the whole text, and the twenty nines
    // must not wrap round into the range.
    const std::vector<Case> cases{
        {"2100", 12, monthOf(2100, 12)},
        {"1", 1, monthOf(1, 1)},
        {"+2026", 3, monthOf(2026, 3)},
        {"02026", 3, monthOf(2026, 3)},
        {"2101", 1, std::nullopt},
        {"0", 1, std::nullopt},
        {"-5", 1, std::nullopt},
        {"-0", 1, std::nullopt},
        {"", 1, std::nullopt},
        {"+", 1, std::nullopt},
        {"++2026", 1, std::nullopt},
        {" 2026", 1, std::nullopt},
        {"2026 ", 1, std::nullopt},
        {"2026年", 1, std::nullopt},
        {"20 26", 1, std::nullopt},
        {"２０２６", 1, std::nullopt},
        {"99999999999999999999", 1, std::nullopt},
        {"2026", 0, std::nullopt},
        {"2026", 13, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.year << "\" " << c.month);
        EXPECT_EQ(MonthChooserModel::target(QString::fromUtf8(c.year), c.month), c.target);
    }
}

TEST(MonthChooserModelTests, ItStartsFromTheBoundMonthAndJumpsOnlyToAValidOne) {
    KState<CalendarMonth> month(monthOf(2026, 3));
    int dismissals = 0;
    MonthChooserModel model(month.binding(), [&dismissals] { ++dismissals; });
    EXPECT_EQ(model.jumpYear(), QStringLiteral("2026"));
    EXPECT_EQ(model.jumpMonth(), 3);

    // Unchanged, the jump sets the same month again and closes.
    int writes = 0;
    QObject context;
    // The callback runs even when the value set equals the old one, which is how the unchanged
    // jump can be counted.
    month.binding().onChange(&context, [&writes] { ++writes; });
    model.jump();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(month.get(), monthOf(2026, 3));
    EXPECT_EQ(dismissals, 1);

    // A refused jump neither writes nor closes. The month 11 stays in the chooser, so the later
    // "+0999" lands on November 999.
    model.setJumpYear(QStringLiteral("2026年"));
    model.jumpMonthBinding().set(11);
    EXPECT_FALSE(model.canJump());
    model.jump();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(dismissals, 1);

    model.setJumpYear(QStringLiteral("+0999"));
    EXPECT_TRUE(model.canJump());
    model.jump();
    EXPECT_EQ(month.get(), monthOf(999, 11));
    EXPECT_EQ(dismissals, 2);

    model.cancel();
    EXPECT_EQ(month.get(), monthOf(999, 11));
    EXPECT_EQ(dismissals, 3);
}

}  // namespace
}  // namespace kelvo

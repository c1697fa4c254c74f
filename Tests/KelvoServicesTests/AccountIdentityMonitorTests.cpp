/*
 * Checks how an AccountIdentityMonitor judges the signed-in account and when it blocks writes.
 * HeldReader stands between request and answer: a check hands it a callback, and the test calls
 * that later, so the state in between can be seen and overlapping checks can be answered in either
 * order.
 */
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvo/Services/Account/AccountIdentityMonitor.hpp"

namespace kelvo {
namespace {

using Identity = AccountIdentityMonitor::Identity;
using Result = AccountIdentityMonitor::Result;
using Answer = std::variant<Identity, CloudError>;

// A reader that keeps its answer until the test gives it.
struct HeldReader {
    // Answered callbacks stay in the list, so an index keeps naming the same check. The reader
    // captures this object, which must therefore outlive the monitor's use of it.
    std::vector<AccountIdentityMonitor::ReadAnswer> pending;

    AccountIdentityMonitor::Reader reader() {
        return [this](AccountIdentityMonitor::ReadAnswer answer) { pending.push_back(std::move(answer)); };
    }
    void answer(std::size_t index, const Answer& value) { pending.at(index)(value); }
};

TEST(AccountIdentityMonitorTests, ACheckComparesTheSignedInAccountWithTheExpectedOne) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
        Answer read;
        Result result;
        bool blocksWrites;
    };
    // Writes are freed only by a result of same, and having nobody signed in counts as same when
    // nobody was expected. An unusable account or a failed read gives unknown, which blocks just
    // as a change does.
    const std::vector<Case> cases{
        {"none expected, none signed in", std::nullopt, Identity::noAccount(), Result::same, false},
        {"the expected account", "_a", Identity::account("_a"), Result::same, false},
        {"another account", "_a", Identity::account("_b"), Result::changed, true},
        {"signed out", "_a", Identity::noAccount(), Result::changed, true},
        {"an account where none was expected", std::nullopt, Identity::account("_a"), Result::changed, true},
        {"unusable", "_a", Identity::unavailable(), Result::unknown, true},
        {"reader error", "_a", CloudError::cloudKit(CloudError::networkFailure), Result::unknown, true},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.name);
        AccountIdentityMonitor monitor;
        HeldReader reader;
        std::optional<Result> result;
        monitor.check(check.expected, reader.reader(), [&](Result outcome) { result = outcome; });
        EXPECT_TRUE(monitor.isChecking());
        EXPECT_TRUE(monitor.blocksWrites());
        EXPECT_FALSE(result);
        reader.answer(0, check.read);
        EXPECT_EQ(result, check.result);
        EXPECT_EQ(monitor.blocksWrites(), check.blocksWrites);
        EXPECT_FALSE(monitor.isChecking());
        EXPECT_EQ(monitor.generation(), 1u);
    }
}

TEST(AccountIdentityMonitorTests, OnlyTheNewestOfOverlappingChecksCounts) {
    for (const bool olderAnswersFirst : {true, false}) {
        SCOPED_TRACE(olderAnswersFirst ? "older answers first" : "newer answers first");
        AccountIdentityMonitor monitor;
        HeldReader reader;
        // Both slots start as unknown, a value neither check should report here, so a check that
        // never reports its outcome fails below.
        std::vector<Result> results(2, Result::unknown);
        monitor.check("_a", reader.reader(), [&](Result outcome) { results[0] = outcome; });
        monitor.check("_a", reader.reader(), [&](Result outcome) { results[1] = outcome; });
        if (olderAnswersFirst) {
            // Even a confirming answer of the older check leaves the newer one's flags alone.
            reader.answer(0, Identity::account("_a"));
            EXPECT_TRUE(monitor.isChecking());
            EXPECT_TRUE(monitor.blocksWrites());
            reader.answer(1, Identity::account("_a"));
        } else {
            reader.answer(1, Identity::account("_a"));
            // This late failure belongs to the replaced check. If it counted, it would block
            // writes again after the newer check had confirmed the account.
            reader.answer(0, CloudError::cloudKit(CloudError::networkFailure));
        }
        EXPECT_EQ(results[0], Result::superseded);
        EXPECT_EQ(results[1], Result::same);
        EXPECT_FALSE(monitor.isChecking());
        EXPECT_FALSE(monitor.blocksWrites());
    }
}

}  // namespace
}  // namespace kelvo

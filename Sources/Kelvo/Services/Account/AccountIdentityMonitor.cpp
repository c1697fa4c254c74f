/*
 * Numbers each identity check and turns its answer into a Result, so that only the newest check
 * can change the flags. Writes are blocked before the read starts, and only settle() lifts the
 * block, on a match; a changed, unknown or failed answer leaves it in place.
 */
#include "Kelvo/Services/Account/AccountIdentityMonitor.hpp"

namespace kelvo {

void AccountIdentityMonitor::check(std::optional<std::string> expected, const Reader& read,
                                   std::function<void(Result)> done) {
    const std::uint64_t mine = ++generation_;
    blocksWrites_ = true;
    isChecking_ = true;
    // If check 2 starts while check 1 is reading, the answer to 1 finds generation 2 and reports
    // superseded.
    read([this, mine, expected = std::move(expected), done = std::move(done)](std::variant<Identity, CloudError> answer) {
        // A newer check owns both flags.
        if (generation_ != mine) return done(Result::superseded);
        isChecking_ = false;
        if (std::holds_alternative<CloudError>(answer)) return done(Result::unknown);
        done(settle(expected, std::get<Identity>(answer)));
    });
}

AccountIdentityMonitor::Result AccountIdentityMonitor::settle(const std::optional<std::string>& expected,
                                                              const Identity& identity) {
    switch (identity.kind()) {
        case Identity::Kind::unavailable:
            return Result::unknown;
        case Identity::Kind::noAccount:
            if (expected) return Result::changed;
            break;
        case Identity::Kind::account:
            if (!expected || *expected != identity.recordName()) return Result::changed;
            break;
    }
    blocksWrites_ = false;
    return Result::same;
}

}  // namespace kelvo

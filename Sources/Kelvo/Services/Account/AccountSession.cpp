/*
 * Forwards the stores' two questions to the shared account guard on every call and keeps no copy,
 * so an account or write-state change shows at once.
 */
#include "Kelvo/Services/Account/AccountSession.hpp"

#include "Kelvo/Services/Account/AccountGuard.hpp"

namespace kelvo {
namespace {

class GuardSession : public AccountSession {
public:
    std::filesystem::path localDirectory() const override { return AccountGuard::shared().localDirectory(); }
    void requireWritableSession() const override { AccountGuard::shared().requireWritableSession(); }
};

}  // namespace

const AccountSession& AccountSession::current() {
    static const GuardSession session;
    return session;
}

}  // namespace kelvo

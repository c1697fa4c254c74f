/*
 * Supplies one shared session for use without an account: files go in the application support
 * folder, and the check for a writable session never throws.
 */
#include "Kelvo/Services/AccountSession.hpp"

#include "KelvoPlatform/AppPaths.hpp"

namespace kelvo {
namespace {

class NoAccountSession : public AccountSession {
public:
    std::filesystem::path localDirectory() const override { return AppPaths::current().applicationSupport(); }
    void requireWritableSession() const override {}
};

}  // namespace

const AccountSession& AccountSession::current() {
    static const NoAccountSession session;
    return session;
}

}  // namespace kelvo

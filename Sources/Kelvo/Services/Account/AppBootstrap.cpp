/*
 * Runs the guard's preparation once, queues callers that arrive meanwhile, and opens the gate
 * before calling them. The gate may also open early through markReady(), while the queued callers
 * still wait for the preparation.
 */
#include "Kelvo/Services/Account/AppBootstrap.hpp"

#include "Kelvo/Services/Shell/AppRuntime.hpp"

namespace kelvo {

AppBootstrap::AppBootstrap(AccountGuard& guard, ModeSource mode, QObject* parent)
    : QObject(parent), guard_(guard), mode_(std::move(mode)) {}

AppBootstrap& AppBootstrap::shared() {
    // Allocated and never deleted, so it is not destroyed during static destruction at exit.
    static AppBootstrap* const instance = new AppBootstrap(AccountGuard::shared(), [] {
        return CloudSyncMode::current(BundleInfo::main(), UserDefaults::standard(), AppRuntime::isPreview());
    });
    return *instance;
}

void AppBootstrap::prepare(std::function<void()> done) {
    if (finished_) {
        if (done) done();
        return;
    }
    if (done) waiting_.push_back(std::move(done));
    if (started_) return;
    started_ = true;
    guard_.prepare(mode_(), [this] {
        // Set first, so a waiter that calls prepare() again is answered directly.
        finished_ = true;
        markReady();
        for (const auto& waiter : std::exchange(waiting_, {})) waiter();
    });
}

void AppBootstrap::markReady() {
    if (ready_) return;
    ready_ = true;
    emit readyChanged();
    // Only now may an account change reported during the preparation be checked.
    guard_.startUpGateOpened();
}

}  // namespace kelvo

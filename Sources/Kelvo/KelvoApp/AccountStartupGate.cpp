/*
 * Passes on the bootstrap's readiness change as becameReady; going offline tells the guard first
 * and then marks the bootstrap ready.
 */
#include "Kelvo/KelvoApp/AccountStartupGate.hpp"

namespace kelvo {

AccountStartupGate::AccountStartupGate(AppBootstrap& bootstrap, AccountGuard& guard, QObject* parent)
    : StartupGate(parent), bootstrap_(bootstrap), guard_(guard) {
    connect(&bootstrap_, &AppBootstrap::readyChanged, this, &StartupGate::becameReady);
}

void AccountStartupGate::openOffline() {
    guard_.openOffline();
    bootstrap_.markReady();
}

}  // namespace kelvo

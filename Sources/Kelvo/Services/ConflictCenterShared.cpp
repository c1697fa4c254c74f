/*
 * Builds the one conflict center that shared() hands out, wired to the shared services.
 */
#include <QGuiApplication>

#include "Kelvo/Services/AccountGuard.hpp"
#include "Kelvo/Services/AppTimeZone.hpp"
#include "Kelvo/Services/ConflictCenter.hpp"
#include "Kelvo/Services/ConflictStoreReads.hpp"
#include "Kelvo/Services/IconStore.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {

ConflictCenter& ConflictCenter::shared() {
    static QtScheduler scheduler;
    static ConflictStoreReads store(DataController::shared());
    // Created once and never deleted. qGuiApp is read at this moment, so the QGuiApplication must
    // exist before the first call, whereas the scoped key and time zone are looked up at each
    // request.
    static auto* center = new ConflictCenter(Neighbours{
        .scheduler = scheduler,
        .store = store,
        .icons = IconStore::shared(),
        .defaults = UserDefaults::standard(),
        .application = qGuiApp,
        .scopedKey = [](std::string_view key) { return AccountGuard::shared().scopedKey(key); },
        .timeZone = [] { return AppTimeZone::current(); },
    });
    return *center;
}

}  // namespace kelvo

/*
 * Builds the process's center on the first call; the scheduler and the store reads are statics of
 * the function because the center keeps references to them.
 */
#include <QGuiApplication>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {

ConflictCenter& ConflictCenter::shared() {
    static QtScheduler scheduler;
    static ConflictStoreReads store(DataController::shared(), ActiveDays::shared());
    // The center is created with new and not deleted here, so it outlasts the statics at exit.
    // qGuiApp is read once: a first call before the application exists leaves the pointer null for
    // good.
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

/*
 * Builds the one sync status service the process shares, on first use, together with the
 * scheduler, account and notification source it works with. The service gets its surroundings as a
 * bundle of objects and callbacks, and each callback looks up its singleton only when it is
 * called.
 */
#include "Kelvo/Services/AccountGuard.hpp"
#include "Kelvo/Services/AppClock.hpp"
#include "Kelvo/Services/DataController.hpp"
#include "Kelvo/Services/FolderCloudSyncAccess.hpp"
#include "Kelvo/Services/SyncStatusService.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {

SyncStatusService& SyncStatusService::shared() {
    static QtScheduler scheduler;
    static FolderCloudSyncAccount account(FolderCloudConfiguration::fromEnvironment(), scheduler);
    // The running application does not mirror its store yet, so no synced change is announced.
    static StoreMirrorNotifications notifications(nullptr);
    // Allocated once and never deleted, so its destructor does not run at exit. The statics above
    // are built first because the bundle is filled from them.
    static auto* service = new SyncStatusService(Neighbours{
        .scheduler = scheduler,
        .account = account,
        .notifications = notifications,
        .defaults = UserDefaults::standard(),
        .verifiedAccount = [] { return AccountGuard::shared().verifiedAccount(); },
        .accountDidChange = [] { AccountGuard::shared().accountDidChange(); },
        .mainContext = []() -> ModelContext& { return DataController::shared().container().mainContext(); },
        .reconcileSyncedState = [](ModelContext& context, Date now) { DataController::shared().reconcileSyncedState(context, now); },
        .dataChanged = [] { AppClock::shared().dataChanged(); },
        .now = [] { return Clock::now(); },
    });
    return *service;
}

}  // namespace kelvo

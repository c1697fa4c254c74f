/*
 * Builds the one service of the process and wires it to the app's singletons. The neighbours are
 * mostly lambdas that look up their singleton when called, so creating the service reaches neither
 * the store owner nor the account guard; the user defaults, in contrast, are bound at once.
 */
#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/FolderCloudSyncAccess.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {
namespace {

// The store owner's mirror notifications, reached at the first observation: the service observes
// only after a start with the opened store's mode, and making the service must not open the store.
class StoreOwnerNotifications : public SyncNotificationSource {
public:
    Token observeRemoteChange(std::function<void()> handler) override {
        return source().observeRemoteChange(std::move(handler));
    }
    Token observeExchangeEvent(std::function<void(const CloudExchangeEvent&)> handler) override {
        return source().observeExchangeEvent(std::move(handler));
    }
    void removeObserver(Token token) override { source().removeObserver(token); }

private:
    // Looked up at each call instead of kept, so constructing the adapter does not touch
    // DataController.
    static SyncNotificationSource& source() { return DataController::shared().syncNotifications(); }
};

}  // namespace

SyncStatusService& SyncStatusService::shared() {
    // The scheduler comes first because the account access and the service are both built with it.
    static QtScheduler scheduler;
    static FolderCloudSyncAccount account(FolderCloudConfiguration::fromEnvironment(), scheduler);
    static StoreOwnerNotifications notifications;
    // Allocated and not deleted, so no destructor runs at exit to call stop() and reach for the
    // store owner while statics are being torn down.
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

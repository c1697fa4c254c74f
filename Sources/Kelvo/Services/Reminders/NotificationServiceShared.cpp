#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/Notifications/FreedesktopNotificationCenter.hpp"
#include "KelvoPlatform/Notifications/SystemdReminderTimers.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {
namespace {

NotificationCenter& desktopCenter() {
    const AppPaths paths = AppPaths::current();
    static SystemdReminderTimers timers(QDBusConnection::sessionBus(), QCoreApplication::applicationFilePath());
    static auto* center = new FreedesktopNotificationCenter(
        paths.applicationSupport() / "notifications.json",
        FreedesktopNotifier(QDBusConnection::sessionBus(), paths.bundleIdentifier()),
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, &timers);
    return *center;
}

}  // namespace

NotificationService& NotificationService::shared() {
    static QtScheduler scheduler;
    static auto* service = new NotificationService(
        desktopCenter(), scheduler,
        Neighbours{
            .isPreview = [] { return AppRuntime::isPreview(); },
            .writesBlocked = [] { return AccountGuard::shared().writesBlocked(); },
            .requiresRestart = [] { return AccountGuard::shared().requiresRestart(); },
            .identityBlocksWrites = [] { return AccountGuard::shared().identityMonitor().blocksWrites(); },
            .storeFailedToStart = [] { return DataController::shared().startupError().has_value(); },
            .activeEvents = [] { return *ActiveDays::shared().current(); },
            .now = [] { return Clock::now(); },
            .timeZone = [] { return AppTimeZone::current(); },
            .selectDay = [](const UUID& id) { AppRouter::shared().select(id, std::nullopt); },
        });
    return *service;
}

}  // namespace kelvo

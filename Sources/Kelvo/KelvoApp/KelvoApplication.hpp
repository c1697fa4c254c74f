#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "Kelvo/KelvoApp/AppCommands.hpp"
#include "Kelvo/KelvoApp/AppDelegate.hpp"
#include "Kelvo/KelvoApp/DeepLinkHandler.hpp"
#include "Kelvo/KelvoApp/FreedMemoryReturn.hpp"
#include "Kelvo/KelvoApp/MainWindow.hpp"
#include "Kelvo/KelvoApp/StallTrace.hpp"
#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/KelvoApp/TrayPresence.hpp"
#include "Kelvo/Views/MainWindow/LiveEventListServices.hpp"
#include "KelvoPlatform/Desktop/ShutdownWatch.hpp"
#include "KelvoPlatform/Desktop/SingleInstance.hpp"
#include "KelvoPlatform/Desktop/TerminationSignals.hpp"

namespace kelvo {

// The composition root: builds the running application on the process's shared services and
// connects the quit sources, the instance socket and the links to the delegate. Later services
// are plugged in here, in services().
class KelvoApplication : public QObject {
    Q_OBJECT

public:
    // `instance` already listens.
    explicit KelvoApplication(SingleInstance& instance, QObject* parent = nullptr);
    ~KelvoApplication() override;

    // The launch steps; `launchLink` is what the process was started with, opened once ready.
    void start(const QString& launchLink);

private:
    AppServices services();
    // Hands the services what they set off in one another: effects, the tray's actions, the guard's terminator.
    void connectServices();
    void received(const QString& message);

    std::unique_ptr<LaunchStore> store_;
    std::unique_ptr<StartupGate> gate_;
    std::unique_ptr<TrayPresence> tray_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<DeepLinkHandler> links_;
    // Made with the ready content; the days' views use them until the window goes, so they go after it.
    std::unique_ptr<LiveEventListServices> views_;
    std::unique_ptr<MainWindow> window_;
    AppCommands* commands_ = nullptr;
    TerminationSignals signals_;
    std::unique_ptr<ShutdownWatch> shutdown_;
    FreedMemoryReturn freedMemory_{FreedMemoryReturn::releaseStoreCacheAndTrimHeap};
    StallTrace stalls_;
};

}  // namespace kelvo

#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QObject>
#include <QTimer>

#include "Kelvo/KelvoApp/AppServices.hpp"
#include "Kelvo/KelvoApp/LaunchStore.hpp"
#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/KelvoApp/StartupSteps.hpp"
#include "Kelvo/KelvoApp/TrayPresence.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Services/Shell/AppTermination.hpp"
#include "Kelvo/Services/Shell/ApplicationTerminator.hpp"
#include "KelvoPlatform/ActivationPolicy.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The application as a whole: the launch steps, the tray-only policy in step with menuBarOnly
// (and the window back whenever that leaves nothing on screen, the desktop having no tray),
// the one service start after the gate is ready, reopening, and the quit decision every quit
// request passes through.
class AppDelegate : public QObject, public ApplicationTerminator {
    Q_OBJECT

public:
    // How long the image preservations hold the window's thread before they let it answer input.
    static constexpr int sliceMilliseconds = 8;
    // How long a quit waits for the widget flush before it ends the run anyway.
    static constexpr int flushLimitMilliseconds = 3000;

    struct Dependencies {
        StartupGate& gate;
        AppRouter& router;
        UserDefaults& defaults;
        ActivationPolicy& policy;
        AppTermination& termination;
        const TrayPresence& tray;
        const BundleInfo& bundle;
        // Taking the store opens it.
        std::function<LaunchStore&()> store;
        std::function<Date()> now;
        // Ends the event loop with exit code 0.
        std::function<void()> quitApplication;
        // Registers the defaults; the application runs it before the delegate too.
        std::function<void()> registerDefaults;
    };

    AppDelegate(Dependencies dependencies, AppServices services, QObject* parent = nullptr);

    bool servicesStarted() const { return servicesStarted_; }
    // Whether the service start has run its last step.
    bool startHasFinished() const { return startFinished_; }

    void applicationDidFinishLaunching();
    // A second launch without a link, or a click on the launcher.
    void reopen();
    void didBecomeActive();
    // The quit decision; `cancel` returns Kelvo to the tray.
    AppTermination::Reply requestQuit(QuitSource source);

    // A request from inside the application (a restart is due, the panel's quit, an update).
    void requestTermination() override { requestQuit(QuitSource::application); }

signals:
    // The service start ran its last step.
    void startFinished();

private:
    void applySettings();
    void showWindowWithoutTray();
    void startServices();
    void addMaintenanceSteps();
    void terminateAfterFlush();
    void terminate();

    Dependencies dependencies_;
    AppServices services_;
    bool servicesStarted_ = false;
    bool startFinished_ = false;
    // The service start: maintenance, then each service on a turn of its own, so the window
    // answers input between them.
    StartupSteps steps_;
    CloudSyncMode mode_ = CloudSyncMode::disabled();
    // Each holds its day's row, images included: dropped as soon as it ran.
    std::deque<std::function<void()>> preservations_;
    std::optional<QString> maintenanceError_;
    // The dockVisible value last applied.
    std::optional<bool> appliedDockVisible_;
    bool terminating_ = false;
    QTimer flushLimit_;
};

}  // namespace kelvo

/*
 * Carries the application from launch to exit. At launch it applies the settings, arranges for the
 * services to start once the gate is open, and then asks the gate to prepare. startServices queues
 * maintenance and then the services as steps, later ones using what earlier ones left in members
 * such as mode_. A quit request gathers facts for AppTermination to decide on; unless it is
 * cancelled, it ends in terminate, at once or after the widgets' flush.
 */
#include "Kelvo/KelvoApp/AppDelegate.hpp"

#include <exception>
#include <iterator>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"

namespace kelvo {
namespace {

// An entry left empty is skipped, so the callers need no test of their own.
void call(const std::function<void()>& entry) {
    if (entry) entry();
}
void call(const std::function<void(const CloudSyncMode&)>& entry, const CloudSyncMode& mode) {
    if (entry) entry(mode);
}

QString replyName(AppTermination::Reply reply) {
    switch (reply) {
    case AppTermination::Reply::cancel: return QStringLiteral("cancel");
    case AppTermination::Reply::terminateNow: return QStringLiteral("terminate-now");
    case AppTermination::Reply::terminateLater: return QStringLiteral("terminate-later");
    }
    // Reached only by a value outside the enumerators, since the switch has no default.
    return {};
}

}  // namespace

AppDelegate::AppDelegate(Dependencies dependencies, AppServices services, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), services_(std::move(services)) {
    // Bounds the wait for the widgets' flush: when it runs out, the application ends without the
    // callback.
    flushLimit_.setSingleShot(true);
    flushLimit_.setInterval(flushLimitMilliseconds);
    connect(&flushLimit_, &QTimer::timeout, this, &AppDelegate::terminate);
    connect(&steps_, &StartupSteps::finished, this, [this] {
        // Set before the signal, so a listener that reads it already sees true.
        startFinished_ = true;
        emit startFinished();
    });
}

void AppDelegate::applicationDidFinishLaunching() {
    // Comes first because applySettings below already reads a setting.
    call(dependencies_.registerDefaults);
    // Keeps the router's address rather than this, so the function does not depend on the
    // delegate.
    dependencies_.router.setOpenPreferences([router = &dependencies_.router] {
        router->showMain();
        router->setShowingSettings(true);
    });
    applySettings();
    connect(&dependencies_.defaults, &UserDefaults::didChange, this, &AppDelegate::applySettings, Qt::QueuedConnection);
    // After the window's own hiding at launch, which waits for the next turn too.
    connect(&dependencies_.defaults, &UserDefaults::didChange, this, &AppDelegate::showWindowWithoutTray,
            Qt::QueuedConnection);
    connect(&dependencies_.tray, &TrayPresence::hasTrayChanged, this, &AppDelegate::showWindowWithoutTray,
            Qt::QueuedConnection);
    // The tray may be missing from the beginning, with no change to signal it, so one check is
    // made unprompted.
    QMetaObject::invokeMethod(this, &AppDelegate::showWindowWithoutTray, Qt::QueuedConnection);
    // The services start on a later turn than the one in which the gate opened.
    if (dependencies_.gate.ready()) {
        QTimer::singleShot(0, this, &AppDelegate::startServices);
    } else {
        connect(&dependencies_.gate, &StartupGate::becameReady, this, &AppDelegate::startServices, Qt::QueuedConnection);
    }
    // Comes last, so that a gate opening within this call finds the connection above in place.
    dependencies_.gate.prepare();
}

void AppDelegate::applySettings() {
    const bool dockVisible = !dependencies_.defaults.boolean("menuBarOnly");
    // Every settings change leads here; one that leaves menuBarOnly as it was stops at this line.
    if (appliedDockVisible_ == dockVisible) return;
    appliedDockVisible_ = dockVisible;
    // With menuBarOnly true, dockVisible is false and the target is accessory; otherwise it is
    // regular.
    const auto target = dockVisible ? ActivationPolicy::Kind::regular : ActivationPolicy::Kind::accessory;
    if (dependencies_.policy.current() != target) dependencies_.policy.set(target);
}

void AppDelegate::showWindowWithoutTray() {
    // Running from the tray only with no tray to run from would leave nothing on screen.
    if (dependencies_.tray.hasTray() == false && dependencies_.defaults.boolean("menuBarOnly"))
        dependencies_.router.showMain();
}

void AppDelegate::startServices() {
    // A repeated becameReady must not queue the steps twice.
    if (servicesStarted_) return;
    servicesStarted_ = true;
    addMaintenanceSteps();
    // Must precede the steps that use mode_, which read the member when they run, not when they
    // are added.
    steps_.add([this] { mode_ = dependencies_.store().syncMode(); });
    steps_.add([this] { call(services_.startMenuBar); });
    steps_.add([this] { call(services_.startClock); });
    steps_.add([this] { call(services_.startNotifications); });
    steps_.add([this] { call(services_.startWidgets); });
    steps_.add([this] { call(services_.startSyncStatus, mode_); });
    steps_.add([this] {
        // A missing key gives an empty optional, which does not equal true, so it counts as not
        // enabled.
        if (!mode_.isDisabled() && dependencies_.bundle.boolean("KelvoRemoteNotificationsEnabled") == true)
            call(services_.registerForRemoteNotifications);
    });
    steps_.add([this] { call(services_.startConflicts, mode_); });
    steps_.add([this] { call(services_.startPreferencesSync, mode_); });
    steps_.add([this] { call(services_.startUpdates); });
    steps_.start();
}

void AppDelegate::addMaintenanceSteps() {
    // A day whose image cannot be kept is skipped rather than ending the maintenance for good; the
    // first failure is the one shown.
    const auto attempt = [this](const std::function<void()>& job) {
        try {
            job();
        } catch (const std::exception& error) {
            // Only exceptions derived from std::exception are caught; others leave the step.
            if (!maintenanceError_) maintenanceError_ = QString::fromUtf8(error.what());
        }
    };
    // Before the preservations, which it speeds up.
    steps_.add([this, attempt] { attempt([this] { dependencies_.store().addMissingIndexes(); }); });
    // attempt is captured by copy because the local is gone when the step runs. If fetching the
    // jobs throws, the queue stays empty and the next step has nothing to do.
    steps_.add([this, attempt] {
        attempt([this] {
            std::vector<std::function<void()>> jobs = dependencies_.store().attachmentPreservations();
            preservations_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        });
    });
    steps_.addRepeating([this, attempt] {
        QElapsedTimer slice;
        slice.start();
        // The clock is read between jobs, so one long job can overrun the slice.
        while (!preservations_.empty() && slice.elapsed() < sliceMilliseconds) {
            attempt(preservations_.front());
            // Reached after a failed job too, as attempt swallows the exception; otherwise the
            // same job would be tried again and again.
            preservations_.pop_front();
        }
        return !preservations_.empty();
    });
    steps_.addRepeating([this, attempt] {
        // Stays false if the read throws, so a failure ends this step instead of repeating it.
        bool more = false;
        attempt([&] { more = dependencies_.store().readHistoriesInPart(); });
        return more;
    });
    steps_.addRepeating([this, attempt] {
        bool more = false;
        attempt([&] { more = dependencies_.store().reconcileSyncedStatePart(dependencies_.now()); });
        return more;
    });
    steps_.add([this] {
        // Waits for the end of the maintenance, so an early failure does not hold back the steps
        // after it.
        if (maintenanceError_) dependencies_.router.setError(maintenanceError_);
    });
}

void AppDelegate::reopen() { dependencies_.router.showMain(); }

void AppDelegate::didBecomeActive() {
    // By the next turn either object may be gone: the context argument covers the delegate, the
    // QPointer the gate.
    QTimer::singleShot(0, this, [gate = QPointer<StartupGate>(&dependencies_.gate)] {
        if (gate) gate->retryAccountVerificationIfNeeded();
    });
}

AppTermination::Reply AppDelegate::requestQuit(QuitSource source) {
    AppTermination::Facts facts;
    facts.servicesStarted = servicesStarted_;
    facts.ready = dependencies_.gate.ready();
    facts.requiresRestart = dependencies_.gate.requiresRestart();
    facts.source = source;
    facts.trayItemShown = dependencies_.tray.isTrayItemShown();
    // The key counts when present as either type, even as a boolean that is false.
    facts.hasWidgetAppGroup = dependencies_.bundle.string("KelvoWidgetAppGroup").has_value() ||
                              dependencies_.bundle.boolean("KelvoWidgetAppGroup").has_value();
    const AppTermination::Reply reply = dependencies_.termination.decide(facts, dependencies_.defaults);
    LaunchTrace::write(QStringLiteral("quit %1").arg(replyName(reply)));
    switch (reply) {
    case AppTermination::Reply::cancel: dependencies_.router.returnToMenuBar(); break;
    case AppTermination::Reply::terminateNow: terminate(); break;
    case AppTermination::Reply::terminateLater: terminateAfterFlush(); break;
    }
    // By now the reply has been carried out or, for terminateLater, set going.
    return reply;
}

void AppDelegate::terminateAfterFlush() {
    // A second quit during the wait does not start another flush.
    if (terminating_ || flushLimit_.isActive()) return;
    if (!services_.flushWidgetsBeforeExit) {
        terminate();
        return;
    }
    // Started before the flush, so a callback that comes at once finds the timer running and
    // terminate stops it.
    flushLimit_.start();
    services_.flushWidgetsBeforeExit([self = QPointer<AppDelegate>(this)] {
        if (self) self->terminate();
    });
}

void AppDelegate::terminate() {
    if (terminating_) return;
    // Set before quitting, so a late flush callback, the timer or a nested call returns at the
    // check above.
    terminating_ = true;
    flushLimit_.stop();
    // Keeps further services from starting while the application quits.
    steps_.stop();
    call(dependencies_.quitApplication);
}

}  // namespace kelvo

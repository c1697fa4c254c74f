/*
 * Builds the shell's objects and ties the shared services to them. The constructor creates the
 * gate and tray first, because the delegate, link handler and window take references to them, and
 * then connects the outside events. start() shows the window and hands over to the delegate, which
 * sets the services going through the callbacks from services(). Quit requests from the panel,
 * commands, signals, shutdown and session end meet in the delegate's requestQuit(), while messages
 * from the single instance pass through received().
 */
#include "Kelvo/KelvoApp/KelvoApplication.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>

#include "Kelvo/KelvoApp/AccountStartupGate.hpp"
#include "Kelvo/KelvoApp/DataControllerLaunchStore.hpp"
#include "Kelvo/KelvoApp/FirstFrameTrace.hpp"
#include "Kelvo/KelvoApp/GuardedApplication.hpp"
#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/KelvoApp/ReadyContent.hpp"
#include "Kelvo/KelvoApp/StatusItemPresence.hpp"
#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AppBootstrap.hpp"
#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Services/Publishing/WidgetSync.hpp"
#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Shell/LaterTurns.hpp"
#include "Kelvo/Services/Shell/MainWindowProbe.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Services/Sync/PreferencesSync.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "Kelvo/Services/Updates/UpdateController.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "Kelvo/Views/MenuBar/MenuBarPanelStandIn.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {

KelvoApplication::KelvoApplication(SingleInstance& instance, QObject* parent) : QObject(parent) {
    const bool preview = AppRuntime::isPreview();
    AppRouter& router = AppRouter::shared();
    // The result is null when the process runs under a plain QApplication; escaped exceptions then
    // have no report to go to.
    if (GuardedApplication* application = GuardedApplication::instance()) {
        application->setReport([&router](const QString& message) { router.setError(message); });
    }
    // The store adapter is made on the first call and shared afterwards by the delegate and the
    // link handler. Passing the function instead of the store keeps construction from opening it:
    // the shared DataController is not asked for until someone really needs the data.
    const auto store = [this]() -> LaunchStore& {
        if (!store_) store_ = std::make_unique<DataControllerLaunchStore>(DataController::shared());
        return *store_;
    };
    gate_ = std::make_unique<AccountStartupGate>(AppBootstrap::shared(), AccountGuard::shared());
    tray_ = std::make_unique<StatusItemPresence>(MenuBarController::shared(), TrayHost::application());
    connect(gate_.get(), &StartupGate::becameReady, this, [] { LaunchTrace::write(QStringLiteral("ready")); });

    AppDelegate::Dependencies dependencies{
        .gate = *gate_,
        .router = router,
        .defaults = UserDefaults::standard(),
        .policy = ActivationPolicy::shared(),
        .termination = AppTermination::shared(),
        .tray = *tray_,
        .bundle = BundleInfo::main(),
        .store = store,
        .now = [] { return Clock::now(); },
        .quitApplication = [] { QCoreApplication::exit(0); },
        .registerDefaults = [] { AppRuntime::registerDefaults(); },
    };
    // The delegate and the commands below receive the same set of callbacks, so a panel opened or
    // closed by either goes through the same controller.
    const AppServices shellServices = services();
    delegate_ = std::make_unique<AppDelegate>(std::move(dependencies), shellServices);
    links_ = std::make_unique<DeepLinkHandler>(*gate_, router, store, preview);

    // The factory is only handed over here and runs later, when the window needs its ready
    // content. That is why it can refer to window_ and commands_, which are assigned after it is
    // written.
    window_ = std::make_unique<MainWindow>(*gate_, [this, &router] {
        // "新建日子" is the window's own Ctrl+N command: a second shortcut would make both ambiguous.
        // The gate opens only after start(), so the window exists by then.
        views_ = std::make_unique<LiveEventListServices>(
            [this] {
                // commands_ is filled further down in this constructor, hence the check before its
                // action is triggered.
                if (commands_) commands_->actions().newDay->trigger();
            },
            window_.get());
        auto* days = new EventListView(views_->services());
        // The traces are attached before the view is put into the window's content, so its first
        // paint cannot be missed.
        traceFirstFrame(days);
        traceListing(*days);
        traceSelection(*days);
        traceRecovery(*days);
        return makeReadyContent(days, router, MainWindowController::shared());
    });
    // Must come after the delegate exists: the account guard and the update controller are given
    // its pointer in there.
    connectServices();
    commands_ = new AppCommands(*window_, *gate_, router, MainWindowController::shared(), shellServices,
                                [this] { delegate_->requestQuit(QuitSource::application); });

    connect(&instance, &SingleInstance::messageReceived, this, &KelvoApplication::received);
    // Each route names its own source, because the quit decision depends on who asks. The reply is
    // not used here; the delegate carries out its decision itself.
    connect(&signals_, &TerminationSignals::received, this,
            [this] { delegate_->requestQuit(QuitSource::terminationSignal); });
    shutdown_ = std::make_unique<ShutdownWatch>(QDBusConnection::systemBus());
    connect(shutdown_.get(), &ShutdownWatch::shuttingDown, this, [this] { delegate_->requestQuit(QuitSource::shutdown); });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { delegate_->requestQuit(QuitSource::sessionEnd); });
    // The start and each burst of changes read the whole store; their peaks need not stay resident.
    // What the services set off when they start settles like a burst of changes.
    connect(delegate_.get(), &AppDelegate::startFinished, this, [this] {
        LaunchTrace::write(QStringLiteral("services-started"));
        freedMemory_.returnWhenQuiet();
    });
    // Each change restarts the quiet time. With the default wait of 1500 ms, changes at 0, 500 and
    // 1000 ms lead to one return of memory at about 2500 ms.
    connect(&AppClock::shared(), &AppClock::dataDidChange, &freedMemory_, &FreedMemoryReturn::returnWhenQuiet);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only the change to active is passed on; becoming inactive or hidden needs nothing from
        // the delegate.
        if (state == Qt::ApplicationActive) delegate_->didBecomeActive();
    });
}

KelvoApplication::~KelvoApplication() = default;

// Building the table starts nothing: each callback looks up its shared service only when it is
// called. The order of the assignments has no effect either, since the delegate decides when each
// entry runs.
AppServices KelvoApplication::services() {
    // The services of later work are plugged in here as they land; until then their entries are empty.
    AppServices services;
    services.startMenuBar = [] { MenuBarController::shared().start(); };
    services.startClock = [] { AppClock::shared().start(); };
    services.startNotifications = [] { NotificationService::shared().start(); };
    services.startWidgets = [] { WidgetSync::shared().start(); };
    services.startPreferencesSync = [](const CloudSyncMode& mode) { PreferencesSync::shared().start(mode); };
    services.startSyncStatus = [](const CloudSyncMode& mode) { SyncStatusService::shared().start(mode); };
    services.startConflicts = [](const CloudSyncMode& mode) { ConflictCenter::shared().start(mode); };
    services.flushWidgetsBeforeExit = [](std::function<void()> done) {
        // With qApp as its context the continuation runs on the application's thread, wherever the
        // publishing finished. The quit that waits for done() can therefore go on without locking.
        WidgetSync::shared().flushBeforeExit().then(qApp, [done = std::move(done)] { done(); });
    };
    services.startUpdates = [] { UpdateController::shared().start(); };
    services.closePanel = [] { MenuBarController::shared().closePanel(); };
    services.showPanel = [] { MenuBarController::shared().show(); };
    return services;
}

void KelvoApplication::connectServices() {
    MenuBarController& menuBar = MenuBarController::shared();
    menuBar.setShowMain([] { AppRouter::shared().showMain(); });
    menuBar.setPanelContentFactory(makeMenuBarPanelStandIn);
    // The panel's own quit really quits, unlike the menu command, which may only return to the tray.
    menuBar.setQuit([this] {
        // Set before the request, so that the flag is already there when the delegate decides.
        AppTermination::shared().explicitQuitRequested = true;
        delegate_->requestQuit(QuitSource::application);
    });
    // Each read of the days after a save or a pin takes a turn of its own, so that no turn of the
    // window holds them all.
    auto* later = new LaterTurns(this);
    const LaterTurns::Piece labelRefresh = later->add([] { MenuBarLabelModel::shared().refresh(); });
    const LaterTurns::Piece conflictRefresh = later->add([] { ConflictCenter::shared().refresh(); });
    // The clock reaches the other services through these callbacks. Label and conflict refreshes
    // are put off to later turns, whereas widget publishing and reminders are called directly and
    // left to their own services.
    AppClock::shared().setEffects({
        .refreshMenuBarLabel = [later, labelRefresh] { later->request(labelRefresh); },
        .scheduleWidgetPublish = [](bool immediately) { WidgetSync::shared().schedule(false, immediately); },
        .refreshConflicts = [later, conflictRefresh] { later->request(conflictRefresh); },
        .rescheduleReminders = [] { NotificationService::shared().reschedule(); },
    });
    AppRouter::shared().setEffects({
        .closePanel = [] { MenuBarController::shared().closePanel(); },
        .suspendUpdatePresentation = [] { UpdateController::shared().suspendPresentationForMenuBar(); },
    });

    AccountGuard& guard = AccountGuard::shared();
    // The guard and the update controller see the delegate only as an ApplicationTerminator. Their
    // requestTermination() becomes requestQuit() with the application as source, so a restart or
    // an update takes the same quit path as the rest.
    guard.setTerminator(delegate_.get());
    UpdateController::shared().setTerminator(delegate_.get());
    // Lets the account guard stop and restart what depends on the sync mode without knowing the
    // services. The start callbacks take the mode as an argument, so a service can come back under
    // a different mode than it was stopped in.
    AccountTransitionServices transitions;
    // Read from the controller at each call, not captured here, so the guard gets the mode of that
    // moment.
    transitions.storeSyncMode = [] { return DataController::shared().syncMode(); };
    transitions.stopPreferencesSync = [] { PreferencesSync::shared().stop(); };
    transitions.startPreferencesSync = [](const CloudSyncMode& mode) { PreferencesSync::shared().start(mode); };
    transitions.stopSyncStatus = [] { SyncStatusService::shared().stop(); };
    transitions.startSyncStatus = [](const CloudSyncMode& mode) { SyncStatusService::shared().start(mode); };
    transitions.stopConflictCenter = [] { ConflictCenter::shared().stop(); };
    transitions.startConflictCenter = [](const CloudSyncMode& mode) { ConflictCenter::shared().start(mode); };
    transitions.rescheduleReminders = [] { NotificationService::shared().reschedule(); };
    transitions.suspendRemindersForAccountTransition = [] { NotificationService::shared().suspendForAccountTransition(); };
    guard.setTransitionServices(std::move(transitions));
}

// Called once the constructor has finished, as it relies on the window, links and delegate. The
// defaults are registered first, so that what follows can read them. The router learns how to open
// the window before any link can ask it to, and the window is shown before the delegate begins its
// launch steps.
void KelvoApplication::start(const QString& launchLink) {
    AppRuntime::registerDefaults();
    AppRouter::shared().setOpenMain([window = window_.get()] { window->show(); });
    window_->show();
    MainWindowProbe::standard().configure(window_.get());
    // An empty string means a start without a link. A real one is set waiting ahead of the launch
    // steps, so it is in place when they bring the gate to ready.
    if (!launchLink.isEmpty()) links_->openWhenReady(launchLink);
    delegate_->applicationDidFinishLaunching();
}

void KelvoApplication::received(const QString& message) {
    // An empty message comes from a second launch without a link and only brings Kelvo back.
    // Otherwise the message is the link itself. It goes to open(), not openWhenReady(), so one
    // that arrives before the gate is ready is dropped.
    if (message.isEmpty()) delegate_->reopen();
    else links_->open(message);
}

}  // namespace kelvo

#include "Kelvo/KelvoApp/KelvoApplication.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>

#include "Kelvo/KelvoApp/DataControllerLaunchStore.hpp"
#include "Kelvo/KelvoApp/ImmediateStartupGate.hpp"
#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/KelvoApp/PlaceholderDayList.hpp"
#include "Kelvo/Services/AppClock.hpp"
#include "Kelvo/Services/AppRuntime.hpp"
#include "Kelvo/Services/DataController.hpp"
#include "Kelvo/Services/MainWindowProbe.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {

KelvoApplication::KelvoApplication(SingleInstance& instance, QObject* parent) : QObject(parent) {
    const bool preview = AppRuntime::isPreview();
    AppRouter& router = AppRouter::shared();
    const auto store = [this]() -> LaunchStore& {
        if (!store_) store_ = std::make_unique<DataControllerLaunchStore>(DataController::shared());
        return *store_;
    };
    gate_ = std::make_unique<ImmediateStartupGate>([store] { store(); });
    tray_ = std::make_unique<NoTrayItem>();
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
    const AppServices shellServices = services();
    delegate_ = std::make_unique<AppDelegate>(std::move(dependencies), shellServices);
    links_ = std::make_unique<DeepLinkHandler>(*gate_, router, store, preview);

    window_ = std::make_unique<MainWindow>(*gate_, router, [&router, store] {
        return new PlaceholderDayList(router, [store] { return store().activeDays(); });
    });
    new AppCommands(*window_, *gate_, router, MainWindowController::shared().undo(), shellServices,
                    [this] { delegate_->requestQuit(QuitSource::application); });

    connect(&instance, &SingleInstance::messageReceived, this, &KelvoApplication::received);
    connect(&signals_, &TerminationSignals::received, this,
            [this] { delegate_->requestQuit(QuitSource::terminationSignal); });
    shutdown_ = std::make_unique<ShutdownWatch>(QDBusConnection::systemBus());
    connect(shutdown_.get(), &ShutdownWatch::shuttingDown, this, [this] { delegate_->requestQuit(QuitSource::shutdown); });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { delegate_->requestQuit(QuitSource::sessionEnd); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) delegate_->didBecomeActive();
    });
}

KelvoApplication::~KelvoApplication() = default;

AppServices KelvoApplication::services() {
    // The services of later work are plugged in here as they land; until then their entries are empty.
    AppServices services;
    services.startClock = [] { AppClock::shared().start(); };
    return services;
}

void KelvoApplication::start(const QString& launchLink) {
    AppRuntime::registerDefaults();
    AppRouter::shared().setOpenMain([window = window_.get()] { window->show(); });
    window_->show();
    MainWindowProbe::standard().configure(window_.get());
    delegate_->applicationDidFinishLaunching();
    if (!launchLink.isEmpty()) links_->open(launchLink);
}

void KelvoApplication::received(const QString& message) {
    if (message.isEmpty()) delegate_->reopen();
    else links_->open(message);
}

}  // namespace kelvo

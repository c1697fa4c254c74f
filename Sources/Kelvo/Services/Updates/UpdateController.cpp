/*
 * Runs the application's side of updating itself. start() checks that the build may update, then
 * wires the user driver, the updater and the window positioner together; after that the updater
 * reports back through delegate calls and the driver through hooks. An offer that cannot be shown
 * yet is remembered only by its version, and the timer retries it by asking for a new background
 * check. The pending version, the prepared version and the hidden-progress flag together decide
 * how long that timer lives.
 */
#include "Kelvo/Services/Updates/UpdateController.hpp"

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoPlatform/ActivationPolicy.hpp"
#include "KelvoPlatform/Updates/FeedUpdater.hpp"

namespace kelvo {
namespace {

constexpr int reminderIntervalMilliseconds = 1000;

double secondsSince1970() { return Clock::now().timeIntervalSince1970(); }

UpdateReminderPolicy::PresentationContext livePresentationContext(MainWindowController& windows) {
    UpdateReminderPolicy::PresentationContext context;
    context.appIsActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    context.regularActivation = ActivationPolicy::shared().current() == ActivationPolicy::Kind::regular;
    // Without a main window the three fields keep their false defaults, so allowsPresentation()
    // refuses.
    if (QWidget* main = windows.mainWindow()) {
        context.mainWindowVisible = main->isVisible();
        context.mainWindowMiniaturized = main->isMinimized();
        // The window handle is null until the native window exists; that counts as not being on
        // the active space.
        context.mainWindowOnActiveSpace = main->windowHandle() && main->windowHandle()->isExposed();
    }
    const AppRouter& router = AppRouter::shared();
    context.interactionInProgress = router.editor().has_value() || router.error().has_value() ||
                                    (windows.overlayWindows() && windows.overlayWindows()->entryCount() > 0) ||
                                    QApplication::activeModalWidget() != nullptr;
    return context;
}

std::unique_ptr<Updater> makeFeedUpdater(const QUrl& feedURL, const QString& publicKey, UserDriver& driver,
                                         UpdaterDelegate& delegate, std::function<void()> quit) {
    const BundleInfo& bundle = BundleInfo::main();
    const std::string identifier = bundle.bundleIdentifier().value_or(std::string(BundleInfo::previewBundleIdentifier));
    FeedUpdater::Configuration configuration;
    configuration.feedURL = feedURL;
    configuration.publicKey = publicKey;
    configuration.runningBuild = QString::fromStdString(bundle.buildNumber().value_or("0"));
    configuration.allowsHttp = identifier == BundleInfo::previewBundleIdentifier;
    configuration.installRoot = InstallRoot::standard(identifier);
    configuration.program = QCoreApplication::applicationFilePath().toStdString();
    // The identifier is part of the path, so builds with different identifiers stage in separate
    // folders.
    configuration.stagingFolder = HomeFolders::cacheHome() / identifier / "updates";
    configuration.quitApplication = std::move(quit);
    configuration.defaults = &UserDefaults::standard();
    return std::make_unique<FeedUpdater>(std::move(configuration), driver, delegate);
}

}  // namespace

// positioner_ reads the member environment_, not the moved-from parameter; this works because
// environment_ is declared before it in the class.
UpdateController::UpdateController(AppTermination& termination, UserDefaults& defaults, Environment environment,
                                   QObject* parent)
    : QObject(parent), termination_(termination), reminder_(defaults), environment_(std::move(environment)),
      positioner_(environment_.windows) {}

UpdateController::~UpdateController() = default;

// Never deleted, so the timer, driver and updater are not torn down during static destruction,
// when the QApplication may already be gone.
UpdateController& UpdateController::shared() {
    static UpdateController* const controller =
        new UpdateController(AppTermination::shared(), UserDefaults::standard(),
                             Environment{BundleInfo::main(), makeFeedUpdater, MainWindowController::shared(), {}});
    return *controller;
}

// Every condition must hold. The preview identifier passes with an http or https feed, the release
// identifier with https only; a bare path such as "feed.xml" fails for having no host.
bool UpdateController::supports(const std::optional<std::string>& bundleIdentifier, bool enabled,
                                const std::optional<std::string>& feedURLString,
                                const std::optional<std::string>& publicKey) {
    if (!enabled || !bundleIdentifier) return false;
    const bool preview = *bundleIdentifier == BundleInfo::previewBundleIdentifier;
    if (*bundleIdentifier != BundleInfo::releaseBundleIdentifier && !preview) return false;
    if (!feedURLString) return false;
    // Strict mode makes a malformed address invalid, where Qt's tolerant default would try to
    // correct it.
    const QUrl feed(QString::fromStdString(*feedURLString), QUrl::StrictMode);
    if (!feed.isValid() || feed.host().isEmpty()) return false;
    if (!publicKey || publicKey->empty()) return false;
    return feed.scheme() == QLatin1String("https") || (preview && feed.scheme() == QLatin1String("http"));
}

void UpdateController::start() {
    if (started_) return;
    // Set before the checks below, so neither an unsupported build nor a failed start is tried
    // again.
    started_ = true;
    const BundleInfo& bundle = environment_.bundle;
    const std::optional<std::string> feed = bundle.string(feedURLKey);
    const std::optional<std::string> key = bundle.string(publicKeyKey);
    // A missing enabled key counts as off. Returning here leaves updater_ null, which the other
    // methods test to stay idle.
    if (!supports(bundle.bundleIdentifier(), bundle.boolean(enabledKey).value_or(false), feed, key)) return;

    userDriver_ = std::make_unique<UpdateUserDriver>(this);
    // The callbacks hold a guarded pointer and do nothing once the controller is gone; the prepare
    // hook then returns false, which the driver treats as a deferral.
    QPointer<UpdateController> self(this);
    userDriver_->setHooks([self](const UpdateItem& item,
                                 const UpdateState& state) { return self && self->preparePresentation(item, state); },
                          [self](const UpdateItem& item) {
                              if (self) self->deferredPresentation(item);
                          },
                          [self] {
                              if (self) self->positioner_.prepareForPresentation();
                          });
    updater_ = environment_.makeUpdater(QUrl(QString::fromStdString(*feed)), QString::fromStdString(*key), *userDriver_,
                                        *this, [self] {
                                            // terminator_ is read when the quit is requested, so
                                            // it may be set after start().
                                            if (self && self->terminator_) self->terminator_->requestTermination();
                                        });
    updater_->setAutomaticallyChecksForUpdates(true);
    isAvailable_ = true;
    // Queued, so the mirrors are refreshed from the event loop and not in the middle of the
    // updater's own state change. The direct call below fills them for the first time.
    connect(updater_.get(), &Updater::stateChanged, this, &UpdateController::refresh, Qt::QueuedConnection);
    refresh();
    positioner_.start();
    if (const std::optional<QString> failure = updater_->start()) {
        // Cleared before setLastError(), whose changed() signal then shows listeners both the
        // failure and the lost availability. The updater object itself is kept.
        isAvailable_ = false;
        setLastError(*failure);
        return;
    }
    if (updater_->automaticallyChecksForUpdates()) updater_->checkForUpdatesInBackground();
}

void UpdateController::refresh() {
    if (!updater_) return;
    canCheckForUpdates_ = updater_->canCheckForUpdates();
    automaticallyUpdates_ = updater_->automaticallyDownloadsUpdates();
    lastUpdateCheckDate_ = updater_->lastUpdateCheckDate();
    emit changed();
}

void UpdateController::setLastError(std::optional<QString> error) {
    lastError_ = std::move(error);
    emit changed();
}

UpdateController::PresentationContext UpdateController::presentationContext() const {
    if (environment_.presentationContext) return environment_.presentationContext();
    return livePresentationContext(environment_.windows);
}

// Answers the driver's question whether an offer may be shown now. A user's own request skips both
// the context check and the day's wait; false makes the driver defer the offer.
bool UpdateController::preparePresentation(const UpdateItem& item, const UpdateState& state) {
    const bool mayShow =
        state.userInitiated || (presentationContext().allowsPresentation() &&
                                reminder_.shouldRemind(item.version.toStdString(), secondsSince1970(), false));
    if (!mayShow) return false;
    pendingReminderVersion_.reset();
    preparedUpdateVersion_.reset();
    positioner_.prepareForPresentation();
    // Comes after both versions are cleared, since they would keep the timer alive. A hidden
    // progress window still does.
    stopReminderTimerIfIdle();
    return true;
}

void UpdateController::deferredPresentation(const UpdateItem& item) {
    // Marks the dismissal the driver sends next as the application's own, so that
    // updaterUserMadeChoice() does not take it for the user's and start the day's wait.
    automaticallyDeferredVersion_ = item.version;
    pendingReminderVersion_ = item.version;
    startReminderTimer();
}

void UpdateController::startReminderTimer() {
    // A running timer is left as it is, so repeated deferrals do not push the next tick back.
    if (!updater_ || reminderTimer_) return;
    reminderTimer_ = std::make_unique<QTimer>();
    reminderTimer_->setInterval(reminderIntervalMilliseconds);
    // The tick runs as a task of its own, never inside whatever the timer interrupted.
    connect(reminderTimer_.get(), &QTimer::timeout, this, &UpdateController::presentPendingReminderIfPossible,
            Qt::QueuedConnection);
    reminderTimer_->start();
}

void UpdateController::stopReminderTimerIfIdle() {
    if (pendingReminderVersion_ || preparedUpdateVersion_ || hiddenProgress_) return;
    // The timer can be deleted even from its own tick, because the queued connection runs the tick
    // after the timeout signal has returned.
    reminderTimer_.reset();
}

void UpdateController::presentPendingReminderIfPossible() {
    if (!updater_ || !userDriver_) return;
    if (!presentationContext().allowsPresentation()) return;
    // Hidden progress goes first: its session is still there, so its window is brought back
    // instead of a new check being started.
    if (hiddenProgress_) {
        hiddenProgress_ = false;
        positioner_.prepareForPresentation();
        userDriver_->showUpdateInFocus();
    } else {
        const std::optional<QString> version = pendingReminderVersion_ ? pendingReminderVersion_ : preparedUpdateVersion_;
        if (!version) return stopReminderTimerIfIdle();
        // While the wait lasts or a session runs, the version is kept and a later tick tries
        // again. Otherwise both versions are cleared before the check, because a new offer may set
        // them again through the hooks.
        if (reminder_.shouldRemind(version->toStdString(), secondsSince1970(), false) && !updater_->sessionInProgress()) {
            pendingReminderVersion_.reset();
            preparedUpdateVersion_.reset();
            updater_->checkForUpdatesInBackground();
        }
    }
    stopReminderTimerIfIdle();
}

void UpdateController::checkForUpdates() {
    // Tests the mirror from the last refresh(), not the updater's live state.
    if (!updater_ || !canCheckForUpdates_) return;
    setLastError(std::nullopt);
    positioner_.prepareForPresentation();
    // Only the pending version is dropped; a prepared one keeps its reminder. A timer left with
    // nothing to wait for is stopped by a later tick.
    pendingReminderVersion_.reset();
    updater_->checkForUpdates();
}

// The switch governs automatic downloads only; automatic checks are kept on either way.
void UpdateController::setAutomaticallyUpdates(bool on) {
    if (!updater_) return;
    updater_->setAutomaticallyDownloadsUpdates(on);
    updater_->setAutomaticallyChecksForUpdates(true);
    refresh();
}

void UpdateController::suspendPresentationForMenuBar() {
    if (!userDriver_) return;
    // Windows are hidden first, then the reason for coming back is recorded. An unanswered offer
    // is withdrawn as a deferral, which starts the timer through deferredPresentation(); any other
    // hidden window is remembered by the flag. With neither, nothing happens.
    const bool hidden = positioner_.hideUpdateWindows();
    if (userDriver_->hasSuspendChoice()) {
        userDriver_->suspendChoice();
    } else if (hidden) {
        hiddenProgress_ = true;
        startReminderTimer();
    }
}

// The flag stays up until updaterDidAbort() or updaterDidFinishUpdateCycle() lowers it.
void UpdateController::updaterWillInstallUpdate(const UpdateItem&) { termination_.installingUpdate = true; }

void UpdateController::updaterUserMadeChoice(UpdateChoice choice, const UpdateItem& item, const UpdateState& state) {
    if (choice == UpdateChoice::dismiss) {
        // A deferral of "2.0" has stored "2.0" here beforehand, so the matching dismissal is used
        // up once and the next one for "2.0" counts as the user's.
        if (automaticallyDeferredVersion_ == item.version) {
            // The application's own deferral: the pending version and the timer stay.
            automaticallyDeferredVersion_.reset();
            return;
        }
        reminder_.deferReminder(item.version.toStdString(), secondsSince1970());
    }
    pendingReminderVersion_.reset();
    preparedUpdateVersion_.reset();
    stopReminderTimerIfIdle();
    // Skipping an update at the installing stage also withdraws the one waiting for the quit;
    // other choices leave that flag alone.
    if (choice == UpdateChoice::skip && state.stage == UpdateState::Stage::installing) {
        termination_.updateOnQuitPending = false;
    }
}

// The callback for installing at once is not kept. The prepared version is brought up again by the
// reminder timer instead.
bool UpdateController::updaterWillInstallUpdateOnQuit(const UpdateItem& item, std::function<void()>) {
    termination_.updateOnQuitPending = true;
    preparedUpdateVersion_ = item.version;
    startReminderTimer();
    return false;
}

void UpdateController::updaterDidAbort(const QString& error) {
    termination_.installingUpdate = false;
    setLastError(error);
}

void UpdateController::updaterDidFinishUpdateCycle(const std::optional<QString>& error) {
    termination_.installingUpdate = false;
    // Copied before setLastError(), so its changed() signal covers the date too. A cycle without
    // an error clears the previous message.
    if (updater_) lastUpdateCheckDate_ = updater_->lastUpdateCheckDate();
    setLastError(error);
}

void UpdateController::standardUserDriverWillFinishUpdateSession() {
    // With the session over there is no progress window to bring back, so only a remembered
    // version can keep the timer.
    hiddenProgress_ = false;
    if (!pendingReminderVersion_ && !preparedUpdateVersion_) reminderTimer_.reset();
}

}  // namespace kelvo

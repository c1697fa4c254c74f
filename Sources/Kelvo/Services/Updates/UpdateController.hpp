#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "Kelvo/Services/Shell/AppTermination.hpp"
#include "Kelvo/Services/Shell/ApplicationTerminator.hpp"
#include "Kelvo/Services/Shell/MainWindowController.hpp"
#include "Kelvo/Services/Updates/UpdateReminderPolicy.hpp"
#include "Kelvo/Services/Updates/UpdateUserDriver.hpp"
#include "Kelvo/Services/Updates/UpdateWindowPositioner.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/Updates/Updater.hpp"
#include "KelvoPlatform/Updates/UpdaterDelegate.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Whether this build updates itself, and the application's side of it: the settings' mirrors and
// actions, the quit flags while an update installs or waits for the quit, and gentle reminders (a
// scheduled offer waits, polled once a second, until the main window is in front and the user is
// not busy; a dismissed version waits a day). Main thread only.
class UpdateController : public QObject, public UpdaterDelegate, public StandardUserDriverDelegate {
    Q_OBJECT

public:
    using PresentationContext = UpdateReminderPolicy::PresentationContext;
    // Makes the updater over the feed and key; `quit` ends the run after an immediate install.
    using UpdaterFactory = std::function<std::unique_ptr<Updater>(const QUrl& feedURL, const QString& publicKey,
                                                                  UserDriver& driver, UpdaterDelegate& delegate,
                                                                  std::function<void()> quit)>;

    static constexpr const char* enabledKey = "KelvoUpdatesEnabled";
    static constexpr const char* feedURLKey = "KelvoUpdateFeedURL";
    static constexpr const char* publicKeyKey = "KelvoUpdatePublicKey";

    struct Environment {
        const BundleInfo& bundle;
        UpdaterFactory makeUpdater;
        MainWindowController& windows;
        // None: the live context of the running application.
        std::function<PresentationContext()> presentationContext;
    };

    UpdateController(AppTermination& termination, UserDefaults& defaults, Environment environment, QObject* parent = nullptr);
    ~UpdateController() override;

    // On the process's termination flags, standard defaults, bundle and main window, with the feed updater.
    static UpdateController& shared();

    static bool supports(const std::optional<std::string>& bundleIdentifier, bool enabled,
                         const std::optional<std::string>& feedURLString, const std::optional<std::string>& publicKey);

    bool isAvailable() const { return isAvailable_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    bool automaticallyUpdates() const { return automaticallyUpdates_; }
    const std::optional<Date>& lastUpdateCheckDate() const { return lastUpdateCheckDate_; }
    const std::optional<QString>& lastError() const { return lastError_; }

    void setTerminator(ApplicationTerminator* terminator) { terminator_ = terminator; }

    // Once per process; a build that does not update itself stays idle.
    void start();
    void checkForUpdates();
    void setAutomaticallyUpdates(bool on);
    void suspendPresentationForMenuBar();
    // One tick of the reminder timer.
    void presentPendingReminderIfPossible();

    const std::optional<QString>& pendingReminderVersion() const { return pendingReminderVersion_; }
    const std::optional<QString>& preparedUpdateVersion() const { return preparedUpdateVersion_; }
    bool reminderTimerRunning() const { return reminderTimer_ != nullptr; }
    UpdateUserDriver* userDriver() const { return userDriver_.get(); }
    UpdateWindowPositioner& positioner() { return positioner_; }

    // UpdaterDelegate
    void updaterWillInstallUpdate(const UpdateItem& item) override;
    void updaterUserMadeChoice(UpdateChoice choice, const UpdateItem& item, const UpdateState& state) override;
    bool updaterWillInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) override;
    void updaterDidAbort(const QString& error) override;
    void updaterDidFinishUpdateCycle(const std::optional<QString>& error) override;

    // StandardUserDriverDelegate
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const UpdateItem&, bool) override { return false; }
    void standardUserDriverWillHandleShowingUpdate(bool, const UpdateItem&, const UpdateState&) override {}
    void standardUserDriverWillFinishUpdateSession() override;

signals:
    // After any of the settings' mirrors changed.
    void changed();

private:
    bool preparePresentation(const UpdateItem& item, const UpdateState& state);
    void deferredPresentation(const UpdateItem& item);
    void refresh();
    PresentationContext presentationContext() const;
    void startReminderTimer();
    void stopReminderTimerIfIdle();
    void setLastError(std::optional<QString> error);

    bool isAvailable_ = false;
    bool canCheckForUpdates_ = false;
    bool automaticallyUpdates_ = true;
    std::optional<Date> lastUpdateCheckDate_;
    std::optional<QString> lastError_;
    std::unique_ptr<UpdateUserDriver> userDriver_;
    // After the driver: the updater holds on to it.
    std::unique_ptr<Updater> updater_;
    bool started_ = false;
    AppTermination& termination_;
    UpdateReminderPolicy reminder_;
    Environment environment_;
    UpdateWindowPositioner positioner_;
    std::optional<QString> pendingReminderVersion_;
    std::optional<QString> preparedUpdateVersion_;
    std::unique_ptr<QTimer> reminderTimer_;
    std::optional<QString> automaticallyDeferredVersion_;
    bool hiddenProgress_ = false;
    ApplicationTerminator* terminator_ = nullptr;
};

}  // namespace kelvo

/*
 * Stands in for the startup gate, the tray and the launch store, so that tests can drive the app
 * delegate without the real ones. Tests set public fields to choose the answers and call
 * becomeReady or setTray to send the signals. FakeStore writes its preservation and reconciliation
 * steps to a log owned by the caller, where they line up with entries from other sources.
 */
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Kelvo/KelvoApp/AppDelegate.hpp"
#include "Kelvo/KelvoApp/LaunchStore.hpp"
#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/KelvoApp/TrayPresence.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Services/Shell/AppTermination.hpp"
#include "KelvoPlatform/BundleInfo.hpp"

namespace kelvo::testing {

class FakeGate : public StartupGate {
public:
    bool ready() const override { return ready_; }
    void prepare() override { ++prepareCalls; }
    void openOffline() override { becomeReady(); }
    void retryAccountVerificationIfNeeded() override { ++retries; }
    bool requiresRestart() const override { return restartDue; }

    void becomeReady() {
        // The gate opens once: a second call, also one by way of openOffline, emits nothing.
        if (ready_) return;
        // Set before the signal, so that a slot asking ready() already sees true.
        ready_ = true;
        emit becameReady();
    }

    int prepareCalls = 0;
    int retries = 0;
    bool restartDue = false;

private:
    bool ready_ = false;
};

class FakeTray : public TrayPresence {
public:
    bool isTrayItemShown() const override { return shown; }
    std::optional<bool> hasTray() const override { return tray; }

    // Emits even when the value is unchanged. Writing to the tray field directly changes the
    // answer without a signal.
    void setTray(std::optional<bool> present) {
        tray = present;
        emit hasTrayChanged();
    }

    bool shown = true;
    std::optional<bool> tray = true;
};

// Days in memory; each job in `failingPreservations` throws with that text. Every call is logged.
class FakeStore : public LaunchStore {
public:
    // Keeps a reference, so the log must outlive the store.
    explicit FakeStore(std::vector<std::string>& log) : log_(log) {}

    void addMissingIndexes() override {}
    std::vector<std::function<void()>> attachmentPreservations() override {
        std::vector<std::function<void()>> jobs;
        for (std::size_t index = 0; index < preservationFailures.size(); ++index) {
            // The job reads its failure text when it runs, not when it is made, so the store must
            // still exist and preservationFailures must not have shrunk by then.
            jobs.emplace_back([this, index] {
                // Logged before the throw, so a failing job leaves its trace too. With {"", "disk
                // full"} both jobs log and the second throws.
                log_.push_back("preserve " + std::to_string(index));
                if (!preservationFailures[index].empty()) throw std::runtime_error(preservationFailures[index]);
            });
        }
        return jobs;
    }
    void reconcileSyncedState(Date) override {
        log_.push_back("reconcile");
        if (!reconcileFailure.empty()) throw std::runtime_error(reconcileFailure);
    }
    bool reconcileSyncedStatePart(Date now) override {
        reconcileSyncedState(now);
        // True means more parts are left. Starting from 3, the calls return true, true, false; the
        // default of 1 is done after one call. A reconcileFailure throws before the count goes
        // down.
        return --reconcileParts > 0;
    }
    std::vector<ListedDay> activeDays() override {
        if (unreadable) throw std::runtime_error("unreadable");
        return days;
    }
    CloudSyncMode syncMode() const override { return mode; }

    // One entry per stored day: empty for a day whose image is kept, else the failure's text.
    std::vector<std::string> preservationFailures;
    std::string reconcileFailure;
    // How many parts the reconciliation takes, each logged as one.
    int reconcileParts = 1;
    std::vector<ListedDay> days;
    bool unreadable = false;
    CloudSyncMode mode = CloudSyncMode::disabled();

private:
    std::vector<std::string>& log_;
};

// withGroup wins over remoteNotifications, as the bundle with the group has remote notifications
// enabled anyway. The bundles are static, so a returned reference can be kept by a harness.
inline const BundleInfo& bundleWithWidgetGroup(bool withGroup, bool remoteNotifications = false) {
    static const BundleInfo with = BundleInfo::fromJson(
        R"({"CFBundleIdentifier": "com.kelvo.preview", "KelvoWidgetAppGroup": "group.test", "KelvoRemoteNotificationsEnabled": true})");
    static const BundleInfo without = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.preview"})");
    static const BundleInfo withRemote =
        BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.preview", "KelvoRemoteNotificationsEnabled": true})");
    if (withGroup) return with;
    return remoteNotifications ? withRemote : without;
}

}  // namespace kelvo::testing

/*
 * Wires an AppDelegate to fakes and to services that write a line to a shared log instead of
 * starting anything. A test sets the fields it cares about, calls delegate or launchAndStart, and
 * then reads the log to see what ran and in which order. The fakes, the services and the delegate
 * point back into the harness, so it has to stay in place while they are used.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "Kelvo/KelvoApp/AppDelegate.hpp"
#include "Kelvo/Services/Shell/MainWindowController.hpp"
#include "KelvoPlatform/ActivationPolicy.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "ShellFakes.hpp"

namespace kelvo::testing {

// A delegate on fakes whose services note their start in `log`; nothing is shared with the process.
struct ShellHarness {
    // Only a reference is kept, so a bundle passed in must outlive the harness.
    explicit ShellHarness(const BundleInfo& bundle = bundleWithWidgetGroup(true)) : bundle(bundle) {}

    AppServices loggingServices() {
        AppServices services;
        const auto note = [this](std::string entry) { return [this, entry] { log.push_back(entry); }; };
        const auto noteMode = [this](std::string entry) {
            // The mode is part of the entry, for example "conflicts local" or "conflicts cloud".
            return [this, entry](const CloudSyncMode& mode) { log.push_back(entry + (mode.isDisabled() ? " local" : " cloud")); };
        };
        services.startMenuBar = note("menu bar");
        services.startClock = note("clock");
        services.startNotifications = note("notifications");
        services.startWidgets = note("widgets");
        services.startSyncStatus = noteMode("sync status");
        services.registerForRemoteNotifications = note("remote notifications");
        services.startConflicts = noteMode("conflicts");
        services.startPreferencesSync = noteMode("preferences");
        services.startUpdates = note("updates");
        services.flushWidgetsBeforeExit = [this](std::function<void()> done) {
            log.push_back("flush");
            // With flushFinishes false the callback is dropped, which plays a flush that never
            // ends. Otherwise "flush" is logged before anything the callback logs.
            if (flushFinishes) done();
        };
        return services;
    }

    AppDelegate& delegate() {
        // Built on first use, so a test can still change the fakes before the delegate sees them.
        // Later calls return the same one.
        if (!made) {
            made = std::make_unique<AppDelegate>(
                AppDelegate::Dependencies{
                    .gate = gate,
                    .router = router,
                    .defaults = defaults,
                    .policy = policy,
                    .termination = termination,
                    .tray = tray,
                    .bundle = bundle,
                    .store = [this]() -> LaunchStore& { return store; },
                    .now = [] { return Date(800'000'000); },
                    .quitApplication = [this] { log.push_back("quit"); },
                    .registerDefaults = [this] { log.push_back("register defaults"); },
                },
                loggingServices());
        }
        return *made;
    }

    // Launches, opens the gate and lets the deferred service start run.
    void launchAndStart() {
        delegate().applicationDidFinishLaunching();
        gate.becomeReady();
        finishStart();
        // Drops the entries of the start, so a test sees only what its own actions cause.
        log.clear();
    }

    // Turns the event loop until the service start has run its last step (it takes a turn per step).
    void finishStart() {
        // The limit keeps a start that never finishes from hanging the run; the loop then just
        // ends, and the test's own checks have to notice.
        for (int turn = 0; turn < 10'000 && !delegate().startHasFinished(); ++turn) QCoreApplication::processEvents();
    }

    UserDefaults defaults;
    ActivationPolicy policy;
    MainWindowController windows;
    // Built from the three members above, which therefore have to be declared before it.
    AppRouter router{defaults, policy, windows};
    FakeGate gate;
    FakeTray tray;
    AppTermination termination;
    const BundleInfo& bundle;
    std::vector<std::string> log;
    FakeStore store{log};
    bool flushFinishes = true;
    // Declared last so that it is destroyed first, while the fakes it refers to still exist.
    std::unique_ptr<AppDelegate> made;
};

}  // namespace kelvo::testing

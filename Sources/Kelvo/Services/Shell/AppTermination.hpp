#pragma once

#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Where a request to quit came from: the application itself (its quit command, the panel, the
// updater, a restart that is due) or, for the other three, the system: the user is logging out
// or the computer is going down, so Kelvo must really end.
enum class QuitSource { application, terminationSignal, shutdown, sessionEnd };

// The flags other parts set to force a real quit, and the quit decision that reads them.
class AppTermination {
public:
    enum class Reply { cancel, terminateNow, terminateLater };

    // What the decision reads besides the flags.
    struct Facts {
        bool servicesStarted = false;
        bool ready = false;
        bool requiresRestart = false;
        QuitSource source = QuitSource::application;
        // Without a tray item there is nothing to return to, so a request then always quits.
        bool trayItemShown = false;
        bool hasWidgetAppGroup = false;
    };

    // The process's own.
    static AppTermination& shared();

    bool explicitQuitRequested = false;
    bool installingUpdate = false;
    bool updateOnQuitPending = false;
    // A backup was recovered into a new store, which opens only at the next start.
    bool recoveryPending = false;

    // The stored keepInMenuBarOnQuit when it is a Boolean; true when absent or of another kind.
    static bool keepsRunningOnQuit(UserDefaults& defaults);
    static bool isSystemQuit(QuitSource source);

    // keepInMenuBarOnQuit is read only when everything else would keep Kelvo running.
    Reply decide(const Facts& facts, UserDefaults& defaults) const;
};

}  // namespace kelvo

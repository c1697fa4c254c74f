#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "Kelvo/Services/Shell/MainWindowController.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Configures a newly made main window once: title, registration with the window controller,
// size limit, frame autosave, the one-time height, and hiding at launch when the application
// starts in the tray only.
//
// The hidden title text and transparent title bar of the original have no counterpart under
// server-side decorations and are left out.
class MainWindowProbe {
public:
    MainWindowProbe(MainWindowController& controller, UserDefaults& defaults, QStringList arguments, bool preview);

    // On the shared controller, the standard defaults, the process's arguments and build.
    static MainWindowProbe standard();

    static QString autosaveName(bool preview);

    // Does nothing for a window it has configured before.
    void configure(QWidget* window) const;

private:
    void applyOneTimeHeight(QWidget& window) const;

    MainWindowController& controller_;
    UserDefaults& defaults_;
    QStringList arguments_;
    bool preview_;
};

}  // namespace kelvo

#pragma once

#include <QString>
#include <QStringList>

namespace kelvo {

// What Kelvo was asked to do on its command line. Read before anything else happens, so a help, a
// version or a command line it cannot read never opens a window, a store or a lock.
struct LaunchArguments {
    enum class Action {
        run,
        showHelp,
        showVersion,
        // A reminder's timer fired: show that one reminder and leave.
        deliverReminder,
        // The command line cannot be read; `refusal` says why.
        refuse,
    };

    // The exit status of a refused command line, as for any command misused.
    static constexpr int refusedStatus = 2;

    // `arguments` as the process got them, the program first. Qt's own options (-platform,
    // -display, -session …) are let through for the application object to take.
    static LaunchArguments parse(const QStringList& arguments);
    // The text --help prints; links are shown with `linkScheme`.
    static QString helpText(const QString& linkScheme);

    Action action = Action::run;
    // The first argument that is not an option.
    QString link;
    // Where milestones are appended (--trace); empty for none.
    QString tracePath;
    bool traceStalls = false;
    QString reminderID;
    // One Chinese sentence or two, naming what could not be read.
    QString refusal;
};

}  // namespace kelvo

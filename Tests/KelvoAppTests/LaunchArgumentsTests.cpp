/*
 * Feeds argument lists to LaunchArguments::parse and checks the action it chooses with the values
 * that go along: link, trace path, stall flag or reminder id. A list that cannot be read gives the
 * refuse action instead of a run with the bad part ignored. The help text is checked for what it
 * shows and what it keeps back.
 */
#include <gtest/gtest.h>

#include "Kelvo/KelvoApp/LaunchArguments.hpp"

namespace kelvo {
namespace {

using Action = LaunchArguments::Action;

// The list is taken by value, so the caller's case stays unchanged for its trace message. The
// prepended path fills the place of argv[0], which parse expects ahead of the real arguments.
LaunchArguments parsed(QStringList arguments) {
    arguments.prepend(QStringLiteral("/usr/bin/Kelvo"));
    return LaunchArguments::parse(arguments);
}

// What launchers, the desktop and the session manager start Kelvo with, and what Qt takes itself.
TEST(LaunchArgumentsTests, EveryWayKelvoIsStartedRunsItWithItsLink) {
    struct Case {
        QStringList arguments;
        QString link;
    };
    const QString day = QStringLiteral("kelvo://event/00000000-0000-4000-8000-000000000101");
    // Of two links the first wins. Qt's options may bring a value as the next argument, so xcb,
    // the session id and :1 must not be taken for links. After a bare -- even a word with a
    // leading dash counts as the link.
    const Case cases[] = {
        {{}, {}},
        {{day}, day},
        {{QStringLiteral("--background")}, {}},
        {{QStringLiteral("--background"), day}, day},
        {{day, QStringLiteral("kelvo://home")}, day},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), day}, day},
        {{QStringLiteral("-session"), QStringLiteral("10d2c3a4b5"), QStringLiteral("-reverse")}, {}},
        {{QStringLiteral("-style=fusion"), QStringLiteral("-display"), QStringLiteral(":1"), day}, day},
        {{QStringLiteral("--"), QStringLiteral("-not-an-option")}, QStringLiteral("-not-an-option")},
    };
    for (const Case& started : cases) {
        SCOPED_TRACE(started.arguments.join(QLatin1Char(' ')).toStdString());
        const LaunchArguments arguments = parsed(started.arguments);
        // A failure prints the refusal text, which tells why parse turned the list down.
        EXPECT_EQ(arguments.action, Action::run) << arguments.refusal.toStdString();
        EXPECT_EQ(arguments.link, started.link);
        EXPECT_TRUE(arguments.tracePath.isEmpty());
        EXPECT_FALSE(arguments.traceStalls);
    }
}

TEST(LaunchArgumentsTests, ATraceIsWrittenOnlyWhereTheCommandLineSays) {
    // The path holds a space yet stays one argument. The link follows --trace-stalls directly,
    // which shows that this flag takes no value.
    const LaunchArguments both = parsed({QStringLiteral("--trace"), QStringLiteral("/tmp/a b.log"), QStringLiteral("--trace-stalls"),
                                         QStringLiteral("kelvo://home")});
    EXPECT_EQ(both.action, Action::run);
    EXPECT_EQ(both.tracePath, QStringLiteral("/tmp/a b.log"));
    EXPECT_TRUE(both.traceStalls);
    EXPECT_EQ(both.link, QStringLiteral("kelvo://home"));

    // The value may also be joined with an equals sign, and a trace path alone does not switch
    // stall tracing on.
    const LaunchArguments joined = parsed({QStringLiteral("--trace=/tmp/t.log")});
    EXPECT_EQ(joined.tracePath, QStringLiteral("/tmp/t.log"));
    EXPECT_FALSE(joined.traceStalls);
}

TEST(LaunchArgumentsTests, HelpAndVersionWinOverEverythingElseTheyCanRead) {
    EXPECT_EQ(parsed({QStringLiteral("kelvo://home"), QStringLiteral("--help")}).action, Action::showHelp);
    // Help wins although --version comes first, so the order of the two does not decide.
    EXPECT_EQ(parsed({QStringLiteral("--version"), QStringLiteral("--help")}).action, Action::showHelp);
    EXPECT_EQ(parsed({QStringLiteral("--background"), QStringLiteral("-v")}).action, Action::showVersion);
    // An unknown option is refused even beside --help: the list has to be readable before any
    // action is chosen.
    EXPECT_EQ(parsed({QStringLiteral("--help"), QStringLiteral("--frobnicate")}).action, Action::refuse);
}

TEST(LaunchArgumentsTests, AReminderTimerDeliversItsOneReminder) {
    const LaunchArguments timer = parsed({QStringLiteral("--deliver-reminder"), QStringLiteral("kelvo-event-1")});
    EXPECT_EQ(timer.action, Action::deliverReminder);
    EXPECT_EQ(timer.reminderID, QStringLiteral("kelvo-event-1"));
    // Without an id there is nothing to deliver, and the launch is refused rather than run as a
    // normal one.
    EXPECT_EQ(parsed({QStringLiteral("--deliver-reminder")}).action, Action::refuse);
}

TEST(LaunchArgumentsTests, HelpListsWhatAPersonMayTypeWithTheBuildsLinks) {
    const QString help = LaunchArguments::helpText(QStringLiteral("kelvo-preview"));
    for (const char* shown : {"-h, --help", "-v, --version", "--background", "--trace <文件>", "--trace-stalls",
                              "kelvo-preview://home", "kelvo-preview://event/<UUID>"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(shown))) << shown;
    }
    // The timers' option and Qt's own are not for people to type.
    for (const char* hidden : {"deliver-reminder", "platform", "session"}) EXPECT_FALSE(help.contains(QString::fromUtf8(hidden))) << hidden;
}

}  // namespace
}  // namespace kelvo

/*
 * Runs the built program as a separate process and judges it by exit code, output, errors and the
 * files it leaves behind. InstalledKelvo prepares a temporary home, starts the program in it on a
 * private session bus, and ends a process that is still running when the test is over. Options
 * that print and command lines that are refused must leave the home without data or settings,
 * while a normal start is watched through its trace file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// The installed program as a user starts it from a terminal: its own flavour, in a home of its
// own, offscreen, on a session bus of its own.
class InstalledKelvo {
public:
    InstalledKelvo() {
        fs::create_directories(home_.file("runtime"));
        // The XDG base directory specification wants the runtime folder accessible to its owner
        // alone, so the permissions are replaced and not added to.
        fs::permissions(home_.file("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    }
    // A program that stays open has to be gone before its home is removed. Members are destroyed
    // in reverse order, so the process object goes first and the folder last.
    ~InstalledKelvo() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

    // `variables` are added to the environment.
    void start(const QStringList& arguments, const QStringList& variables = {}) {
        // Starts from the surrounding environment and overrides the folders and the display
        // platform. The caller's variables come last and can replace these too.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(""));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& variable : variables) {
            // Splits at the first equals sign, so a value may contain more of them: "A=b=c" sets A
            // to "b=c". An entry has to contain at least one.
            const qsizetype equals = variable.indexOf(QLatin1Char('='));
            environment.insert(variable.left(equals), variable.mid(equals + 1));
        }
        process_.setProcessEnvironment(environment);
        // The program is started by the session bus runner; what follows "--" is the program with
        // its own arguments.
        process_.start(QStringLiteral(KELVO_DBUS_RUN_SESSION),
                       QStringList{QStringLiteral("--config-file=" KELVO_TEST_SESSION_BUS_CONFIG), QStringLiteral("--"),
                                   QStringLiteral(KELVO_PROGRAM)} + arguments);
        // A fatal assertion leaves this function but not the calling test, which goes on to its
        // own checks of the process.
        ASSERT_TRUE(process_.waitForStarted());
    }

    // Whether the program ended by itself within 5 s.
    bool ended() { return process_.waitForFinished(5000) && process_.exitStatus() == QProcess::NormalExit; }
    // Meaningful once ended() has returned true.
    int exitCode() const { return process_.exitCode(); }
    // Reading drains the channel, so a later call returns only what has arrived since.
    QString output() { return QString::fromUtf8(process_.readAllStandardOutput()); }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

    QString path(const char* name) const { return QString::fromStdString(home_.file(name).string()); }
    bool exists(const char* name) const { return fs::exists(home_.file(name)); }

private:
    testing::TemporaryFolder home_;
    QProcess process_;
};

TEST(CommandLineProcessTests, HelpAndVersionPrintAndLeaveBeforeAnythingIsOpened) {
    // Matches the entire output, for example "Kelvo 1.2.3 (45)" and a line break, so an extra line
    // fails the test.
    const QRegularExpression version(QStringLiteral("^Kelvo \\d+\\.\\d+\\.\\d+ \\(\\d+\\)\n$"));
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"), QStringLiteral("-v")}) {
        SCOPED_TRACE(option.toStdString());
        InstalledKelvo kelvo;
        kelvo.start({option});
        ASSERT_TRUE(kelvo.ended());
        EXPECT_EQ(kelvo.exitCode(), 0);
        const QString output = kelvo.output();
        // The letter v occurs in "--version" and "-v" but in neither help option, so it picks the
        // expected kind of output.
        if (option.contains(QLatin1Char('v'))) {
            EXPECT_TRUE(version.match(output).hasMatch()) << output.toStdString();
        } else {
            for (const char* named : {"用法", "--help", "--version", "--background", "--trace", "--trace-stalls"}) {
                EXPECT_TRUE(output.contains(QString::fromUtf8(named))) << named << "\n" << output.toStdString();
            }
        }
        // Looks for the program's name in lower case and leaves room for messages of the bus
        // runner or of libraries.
        EXPECT_FALSE(kelvo.errors().contains(QStringLiteral("kelvo"))) << kelvo.errors().toStdString();
        // No store, settings, lock or link handler.
        EXPECT_FALSE(kelvo.exists("data"));
        EXPECT_FALSE(kelvo.exists("config"));
    }
}

TEST(CommandLineProcessTests, ACommandLineKelvoCannotReadIsRefusedInWordsBeforeAnythingIsOpened) {
    struct Case {
        QStringList arguments;
        const char* named;  // what the message names
        // 2 stands for a command line that cannot be read, 1 for a readable one whose trace file
        // cannot be opened.
        int status = 2;
    };
    // The parent folder does not exist, so creating the file fails.
    const QString unwritable = QStringLiteral("/nonexistent-kelvo-folder/trace.log");
    const Case cases[] = {
        {{QStringLiteral("--frobnicate")}, "--frobnicate"},
        {{QStringLiteral("-x")}, "-x"},
        {{QStringLiteral("kelvo://home"), QStringLiteral("--frobnicate")}, "--frobnicate"},
        {{QStringLiteral("--trace")}, "--trace"},
        {{QStringLiteral("--trace=")}, "--trace"},
        {{QStringLiteral("--background=yes")}, "--background"},
        {{QStringLiteral("--trace-stalls")}, "--trace-stalls"},
        // Asked for, a trace that cannot be written is no silent run without one.
        {{QStringLiteral("--trace"), unwritable}, "/nonexistent-kelvo-folder/trace.log", 1},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.arguments.join(QLatin1Char(' ')).toStdString());
        InstalledKelvo kelvo;
        kelvo.start(refused.arguments);
        ASSERT_TRUE(kelvo.ended());
        EXPECT_EQ(kelvo.exitCode(), refused.status);
        const QString errors = kelvo.errors();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(refused.named))) << errors.toStdString();
        // The pointer to the help belongs to mistakes in the command line; an unwritable path is
        // named without this check for it.
        if (refused.status == 2) {
            EXPECT_TRUE(errors.contains(QStringLiteral("Kelvo --help"))) << errors.toStdString();
        }
        EXPECT_EQ(kelvo.output(), QString());
        EXPECT_FALSE(kelvo.exists("data"));
        EXPECT_FALSE(kelvo.exists("config"));
    }
}

// The program a user installed keeps its own identity and folders, and writes milestones only where
// its command line says, whatever its environment holds.
TEST(CommandLineProcessTests, TheEnvironmentNeitherMakesATestRunNorATrace) {
    // The flavour is fixed when the tests are built: "release" has the first identity, any other
    // value the preview one.
    const std::string own = std::string(KELVO_FLAVOUR) == "release" ? "com.kelvo.app" : "com.kelvo.preview";
    InstalledKelvo kelvo;
    // Command line and environment name different files, so which file appears shows which of the
    // two was obeyed.
    kelvo.start({QStringLiteral("--trace"), kelvo.path("asked.log")},
                {QStringLiteral("KELVO_TEST_RUN=1"), QStringLiteral("KELVO_TRACE=") + kelvo.path("environment.log")});
    // Opens the file afresh on each poll and answers false while it does not exist yet.
    const auto traced = [&](const QString& milestone) {
        QFile file(kelvo.path("asked.log"));
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(milestone);
    };
    // The leading space and the line break make sure that a complete entry has been written. The
    // checks below need the program to have come this far.
    ASSERT_TRUE(QTest::qWaitFor([&] { return traced(QStringLiteral(" first-frame\n")); }, 10000));
    EXPECT_TRUE(kelvo.exists(("data/applications/" + own + ".desktop").c_str()));
    // For the preview flavour these are the program's own names, so their absence can be asked for
    // only in the other one.
    if (own != "com.kelvo.preview") {
        EXPECT_FALSE(kelvo.exists("data/applications/com.kelvo.preview.desktop"));
        EXPECT_FALSE(kelvo.exists("data/KelvoPreview"));
    }
    EXPECT_FALSE(kelvo.exists("environment.log"));
}

}  // namespace
}  // namespace kelvo

/*
 * Checks how a launch finds out whether a Kelvo is already running, over a Unix socket and a lock
 * on the store folder. forward() hands a link to a listener, and claim() either hands it over or
 * takes the lock. The listening side answers from the main thread's event loop, so each test that
 * expects an answer keeps that loop turning while the other side waits on a thread or in a child
 * process. Folders that others can enter are refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "KelvoFiles/FolderLock.hpp"
#include "KelvoPlatform/Desktop/SingleInstance.hpp"
#include "ScopedEnvironment.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using Forwarding = SingleInstance::Forwarding;
using Claim = SingleInstance::Claim;
using namespace std::chrono_literals;

// A second launch runs on another thread here, since the first one answers from this thread's loop.
Forwarding forwardFromAnotherLaunch(const std::filesystem::path& socket, const QString& message) {
    // The second instance is built on the thread that uses it, since a Qt object belongs to the
    // thread that made it. Socket and message are captured by value.
    std::future<Forwarding> forwarding = std::async(std::launch::async, [socket, message] {
        SingleInstance second(socket);
        return second.forward(message, 2000);
    });
    // Calling get() at once would block the loop that has to answer, and forward() would run into
    // its 2000 ms limit.
    while (forwarding.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return forwarding.get();
}

TEST(SingleInstanceTests, TheSocketLiesInTheRuntimeFolderOrAPrivateFolderBelowTmp) {
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(SingleInstance::socketPath("com.kelvo.preview"), "/run/user/1000/com.kelvo.preview/instance");
    }
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    // /tmp is shared by all users, so the user id in the folder name keeps their sockets apart.
    EXPECT_EQ(SingleInstance::socketPath("com.kelvo.app"),
              std::filesystem::path("/tmp/kelvo-" + std::to_string(::getuid())) / "com.kelvo.app" / "instance");
}

TEST(SingleInstanceTests, ALaterLaunchHandsOverItsLinkOrNothingAndIsAcknowledged) {
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    SingleInstance first(socket);
    // Nothing listens yet, which is told apart from a refusal: this launch may go on to listen.
    EXPECT_EQ(first.forward(QString(), 200), Forwarding::noListener);
    ASSERT_TRUE(first.listen()) << first.failure().toStdString();
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    EXPECT_EQ(forwardFromAnotherLaunch(socket, QStringLiteral("kelvo-preview://home")), Forwarding::delivered);
    EXPECT_EQ(forwardFromAnotherLaunch(socket, QString()), Forwarding::delivered);
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("kelvo-preview://home"));
    // An empty message still raises the signal, so a launch without a link is noticed too.
    EXPECT_EQ(received.at(1).at(0).toString(), QString());
}

TEST(SingleInstanceTests, ASocketLeftByAProcessThatIsGoneIsTakenOver) {
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    {
        // Listening once makes the folder the bind below needs. That bind would fail on an
        // existing file, so it also shows that the socket file goes away with its listener.
        SingleInstance gone(socket);
        ASSERT_TRUE(gone.listen());
    }
    // A socket file nobody listens on, as a killed process leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    SingleInstance next(socket);
    // The file is there but the connection is refused, which has to read as no listener. listen()
    // must then replace the file, as a bind onto it would fail.
    EXPECT_EQ(next.forward(QStringLiteral("kelvo-preview://home"), 200), Forwarding::noListener);
    EXPECT_TRUE(next.listen()) << next.failure().toStdString();
}

TEST(SingleInstanceTests, AFolderOthersCanEnterAndAnOverlongLinkAreRefused) {
    testing::TemporaryFolder folder;
    const std::filesystem::path shared = folder.path() / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 0755);
    SingleInstance open(shared / "instance");
    EXPECT_EQ(open.forward(QString(), 200), Forwarding::refused);
    EXPECT_FALSE(open.listen());

    ::chmod(folder.path().c_str(), 0777);
    // The parent is writable by everyone, so another user could swap the private folder for one of
    // their own. A closed folder below an open one is therefore refused too.
    SingleInstance belowOpenParent(folder.path() / "private" / "instance");
    EXPECT_EQ(belowOpenParent.forward(QString(), 200), Forwarding::refused);
    ::chmod(folder.path().c_str(), 0700);

    SingleInstance overlong(folder.path() / "private" / "instance");
    // The parent is private again, so the length is what remains to refuse. Each 'a' takes one
    // byte in UTF-8, which puts the message one byte over the limit.
    EXPECT_EQ(overlong.forward(QString(SingleInstance::maximumMessageBytes + 1, QLatin1Char('a')), 200), Forwarding::refused);
}

TEST(SingleInstanceTests, AnotherUsersConnectionIsClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    SingleInstance first(socket);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::messageReceived);
    // Only root could reach the socket through the private folders; the test lets the other user
    // in through a descriptor of the socket itself, opened before the child drops to nobody.
    ::chmod(socket.c_str(), 0777);

    const pid_t child = ::fork();
    // The child leaves through _exit, so none of the parent's test or Qt clean-up runs twice. Its
    // exit code names the step: 2 for the preparation, 3 for the connection, 4 for an answer that
    // should not have come, and 0 for being turned away.
    if (child == 0) {
        const int path = ::open(socket.c_str(), O_PATH);
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (path < 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // This link leads to the open descriptor, so the connection does not have to pass through
        // the private folders.
        std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d", path);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        const char message[] = "kelvo-preview://home\n";
        // A failed send means the server has already closed the connection, which is the wanted
        // outcome.
        if (::send(descriptor, message, sizeof message - 1, MSG_NOSIGNAL) < 0) ::_exit(0);
        char answer[8];
        // Closed by the server without an answer: end of stream (or a reset).
        ::_exit(::recv(descriptor, answer, sizeof answer, 0) <= 0 ? 0 : 4);
    }
    // This process is the server, so a blocking waitpid would leave the child in recv for ever,
    // with nobody to close its connection.
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // One more turn of the loop lets a message that is still queued be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
}

TEST(SingleInstanceTests, ALaunchOwnsTheStoreOnlyWhileNoOtherProcessHoldsIt) {
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    // A holder that does not listen: a Kelvo still starting, or one another runtime folder hides.
    std::optional<FolderLock> holder(std::in_place, folder.path() / "KelvoPreview");
    // tryLock returns a failure, so false means the lock was taken.
    ASSERT_FALSE(holder->tryLock());

    SingleInstance launch(socket);
    FolderLock storeLock(folder.path() / "KelvoPreview");
    // Two FolderLock objects on one folder exclude each other within one process, so a second
    // process is not needed here. With the lock taken and no listener, claim() gives up as busy.
    EXPECT_EQ(launch.claim(QString(), storeLock, 300ms), Claim::busy);
    EXPECT_FALSE(storeLock.isHeld());

    // Destroying the holder releases its lock, and the same launch can then claim the store.
    holder.reset();
    EXPECT_EQ(launch.claim(QString(), storeLock, 300ms), Claim::owner);
    EXPECT_TRUE(storeLock.isHeld());
}

TEST(SingleInstanceTests, AStoreFolderThatCannotBeLockedIsNotTakenForABusyKelvo) {
    testing::TemporaryFolder folder;
    SingleInstance launch(folder.path() / "com.kelvo.preview" / "instance");
    // "data" is a plain file, so no KelvoPreview folder can exist below it. Waiting would not
    // change that, so the result is lockFailed with a message, not busy.
    FolderLock storeLock(folder.write("data", "a file where the data folder belongs") / "KelvoPreview");
    EXPECT_EQ(launch.claim(QString(), storeLock, 20s), Claim::lockFailed);
    EXPECT_FALSE(launch.failure().isEmpty());
}

TEST(SingleInstanceTests, ARunningKelvoThatAnswersLateGetsTheLinkOnce) {
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    FolderLock firstLock(folder.path() / "KelvoPreview");
    SingleInstance first(socket);
    // With no time to wait, a free lock still has to be taken. Claiming comes before listening, so
    // the owner of the store is the one that answers.
    ASSERT_EQ(first.claim(QString(), firstLock, 0ms), Claim::owner);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    // The folder is captured by reference, which holds because it is declared before the future
    // and the future's destructor waits for the thread.
    std::future<Claim> claim = std::async(std::launch::async, [&folder, socket] {
        SingleInstance second(socket);
        FolderLock storeLock(folder.path() / "KelvoPreview");
        return second.claim(QStringLiteral("kelvo-preview://home"), storeLock, 20s);
    });
    // Busy for longer than a launch used to wait for an answer: nothing read meanwhile.
    std::this_thread::sleep_for(2500ms);
    while (claim.wait_for(0ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(claim.get(), Claim::handedOver);
    // Leaves time for a second copy of the link to arrive, as repeated attempts during the silence
    // could have sent several.
    QTest::qWait(200);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("kelvo-preview://home"));
}

}  // namespace
}  // namespace kelvo

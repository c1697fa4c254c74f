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

#include <QCoreApplication>
#include <QSignalSpy>

#include "KelvoPlatform/Desktop/SingleInstance.hpp"
#include "ScopedEnvironment.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using Forwarding = SingleInstance::Forwarding;

// A second launch runs on another thread here, since the first one answers from this thread's loop.
Forwarding forwardFromAnotherLaunch(const std::filesystem::path& socket, const QString& message) {
    std::future<Forwarding> forwarding = std::async(std::launch::async, [socket, message] {
        SingleInstance second(socket);
        return second.forward(message, 2000);
    });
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
    EXPECT_EQ(SingleInstance::socketPath("com.kelvo.app"),
              std::filesystem::path("/tmp/kelvo-" + std::to_string(::getuid())) / "com.kelvo.app" / "instance");
}

TEST(SingleInstanceTests, ALaterLaunchHandsOverItsLinkOrNothingAndIsAcknowledged) {
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    SingleInstance first(socket);
    EXPECT_EQ(first.forward(QString(), 200), Forwarding::noListener);
    ASSERT_TRUE(first.listen()) << first.failure().toStdString();
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    EXPECT_EQ(forwardFromAnotherLaunch(socket, QStringLiteral("kelvo-preview://home")), Forwarding::delivered);
    EXPECT_EQ(forwardFromAnotherLaunch(socket, QString()), Forwarding::delivered);
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("kelvo-preview://home"));
    EXPECT_EQ(received.at(1).at(0).toString(), QString());
}

TEST(SingleInstanceTests, ASocketLeftByAProcessThatIsGoneIsTakenOver) {
    testing::TemporaryFolder folder;
    const std::filesystem::path socket = folder.path() / "com.kelvo.preview" / "instance";
    {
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
    SingleInstance belowOpenParent(folder.path() / "private" / "instance");
    EXPECT_EQ(belowOpenParent.forward(QString(), 200), Forwarding::refused);
    ::chmod(folder.path().c_str(), 0700);

    SingleInstance overlong(folder.path() / "private" / "instance");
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
    if (child == 0) {
        const int path = ::open(socket.c_str(), O_PATH);
        if (path < 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d", path);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        const char message[] = "kelvo-preview://home\n";
        if (::send(descriptor, message, sizeof message - 1, MSG_NOSIGNAL) < 0) ::_exit(0);
        char answer[8];
        // Closed by the server without an answer: end of stream (or a reset).
        ::_exit(::recv(descriptor, answer, sizeof answer, 0) <= 0 ? 0 : 4);
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
}

}  // namespace
}  // namespace kelvo

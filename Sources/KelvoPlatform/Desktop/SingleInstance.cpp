/*
 * Keeps one running instance per user and bundle identifier, and passes a later start's message to
 * the first. claim() alternates between handing the message over the local socket and trying the
 * store lock, until one succeeds, an error stops it or the patience runs out. The process that
 * becomes owner then calls listen(), and acceptConnections reads one line per connection, answers
 * it and emits messageReceived. Both sides check that the socket's folder is private before using
 * it, and failure_ keeps the reason for a refusal.
 */
#include "KelvoPlatform/Desktop/SingleInstance.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QScopeGuard>

#include "KelvoFiles/FolderLock.hpp"
#include "KelvoFiles/PrivateFolders.hpp"

namespace kelvo {
namespace {

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// Asks the kernel who is at the other end instead of relying on anything the peer sends; a failed
// query counts as a stranger.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return length == sizeof credentials && credentials.uid == ::getuid();
}

QString fromPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// lstat does not follow links, so a symbolic link to a private folder fails. The mode must match
// exactly: 0755 fails, and so does 0500.
bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 0777) == 0700;
}

// With XDG_RUNTIME_DIR=/run/user/1000 the socket of com.kelvo.app is
// /run/user/1000/com.kelvo.app/instance. When the variable is unset, empty or relative, user 1000
// gets /tmp/kelvo-1000/com.kelvo.app/instance.
std::filesystem::path SingleInstance::socketPath(const std::string& bundleIdentifier) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base = runtime && *runtime == '/'
        ? std::filesystem::path(runtime)
        : std::filesystem::path("/tmp") / ("kelvo-" + std::to_string(::getuid()));
    return base / bundleIdentifier / "instance";
}

SingleInstance::SingleInstance(std::filesystem::path socket, QObject* parent)
    : QObject(parent), socket_(std::move(socket)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

bool SingleInstance::preparePrivateFolder() {
    const std::filesystem::path folder = socket_.parent_path();
    if (const std::error_code error = PrivateFolders::create(folder)) {
        failure_ = QStringLiteral("cannot make %1: %2").arg(fromPath(folder), QString::fromStdString(error.message()));
        return false;
    }
    // The parent too: below /tmp anyone could have made it first and could swap what lies in it.
    if (!isPrivateFolder(folder) || !isPrivateFolder(folder.parent_path())) {
        failure_ = QStringLiteral("%1 is not a private folder of this user").arg(fromPath(folder));
        return false;
    }
    return true;
}

// refused means that trying again cannot help and failure_ says why; noListener covers every case
// where no acknowledgement came, so claim() goes on to the lock.
SingleInstance::Forwarding SingleInstance::forward(const QString& message, int timeoutMilliseconds) {
    const QByteArray bytes = message.toUtf8() + '\n';
    // The extra byte is the newline that ends the message; the limit counts the text alone, in
    // UTF-8 bytes rather than characters.
    if (bytes.size() > maximumMessageBytes + 1) {
        failure_ = QStringLiteral("the link is longer than %1 bytes").arg(maximumMessageBytes);
        return Forwarding::refused;
    }
    if (!preparePrivateFolder()) return Forwarding::refused;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_.string();
    // The path must leave room for its closing null, hence >= and the copy of size + 1 bytes
    // below.
    if (path.size() >= sizeof address.sun_path) {
        failure_ = QStringLiteral("the socket path is too long");
        return Forwarding::refused;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return Forwarding::noListener;
    const auto closeSocket = qScopeGuard([descriptor] { ::close(descriptor); });
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Forwarding::noListener;

    for (qsizetype sent = 0; sent < bytes.size();) {
        // send may take only part of the bytes, so the loop continues from what was sent.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t written = ::send(descriptor, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Forwarding::noListener;
        sent += written;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray answer;
    while (answer.size() < acknowledgement.size()) {
        // Recomputed on every round, so interruptions and partial answers do not stretch the total
        // wait.
        const qint64 left = timeoutMilliseconds - elapsed.elapsed();
        if (left <= 0) return Forwarding::noListener;
        pollfd readable{descriptor, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Forwarding::noListener;
        char chunk[16];
        const ssize_t received = ::recv(descriptor, chunk, sizeof chunk, 0);
        if (received < 0 && errno == EINTR) continue;
        // The peer closed or failed before the full answer; the check after the loop then reports
        // noListener.
        if (received <= 0) break;
        answer.append(chunk, received);
    }
    return answer.startsWith(acknowledgement) ? Forwarding::delivered : Forwarding::noListener;
}

// The lock is tried only after a forward that found no listener, so a running instance gets the
// message first. On owner the caller holds storeLock and should go on to listen(); on handedOver
// its message has been acknowledged and it has no lock.
SingleInstance::Claim SingleInstance::claim(const QString& message, FolderLock& storeLock,
                                            std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // One connection per try, and a try that got through waits out the patience on it: a
        // message the busy Kelvo has not read yet still lies in its socket.
        switch (forward(message, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)))) {
        case Forwarding::delivered: return Claim::handedOver;
        case Forwarding::refused: return Claim::refused;
        case Forwarding::noListener: break;
        }
        const std::error_code error = storeLock.tryLock();
        if (!error) return Claim::owner;
        // This code means another process holds the lock, which is worth waiting for; other errors
        // would not pass with time.
        if (error != std::errc::resource_unavailable_try_again) {
            failure_ = QStringLiteral("cannot lock %1: %2")
                           .arg(fromPath(storeLock.folder()), QString::fromStdString(error.message()));
            return Claim::lockFailed;
        }
        // The holder is not listening (yet): it is starting, or ending.
        if (Clock::now() >= deadline) return Claim::busy;
        // With a patience of 250 ms and tries that fail at once, they run at about 0, 100, 200 and
        // 300 ms; the last finds the deadline passed and returns busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Call it only after claim() returned owner, with the lock still held: it removes whatever socket
// lies at the path, which would cut off a live listener.
bool SingleInstance::listen() {
    if (!preparePrivateFolder()) return false;
    // Nobody answered claim(): what lies there is a socket left by a process that is gone.
    QLocalServer::removeServer(fromPath(socket_));
    if (!server_.listen(fromPath(socket_))) {
        failure_ = server_.errorString();
        return false;
    }
    return true;
}

void SingleInstance::acceptConnections() {
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Each connection has its own buffer, kept alive by the lambda, because a message may
        // arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(maximumMessageBytes + 2 - buffer->size());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                // The read above is capped just past the limit, so a peer that never sends a
                // newline cannot grow the buffer further; one byte over the limit without a
                // newline drops the connection.
                if (buffer->size() > maximumMessageBytes) socket->abort();
                return;
            }
            const QString message = QString::fromUtf8(buffer->left(end));
            // Answered before the signal goes out, so the sending process does not wait for
            // whatever the slots do with the message.
            socket->write(acknowledgement);
            socket->flush();
            socket->disconnectFromServer();
            emit messageReceived(message);
        });
    }
}

}  // namespace kelvo

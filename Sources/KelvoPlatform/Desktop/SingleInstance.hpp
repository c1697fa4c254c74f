#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kelvo {

class FolderLock;

// One running Kelvo per user and identity. The first launch listens on a private local socket; a
// later launch hands it its link (or nothing, which means "show yourself") and leaves. Only the
// process holding the lock of the store folder listens and opens the store.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Forwarding {
        delivered,  // the running Kelvo acknowledged the message; this process should exit 0
        noListener, // nobody answers: this process is to be the running Kelvo
        refused,    // the socket folder is not private, or the message is too long
    };

    enum class Claim {
        owner,      // this process holds the store folder's lock: it is to be the running Kelvo
        handedOver, // the running Kelvo acknowledged the message; this process should exit 0
        busy,       // another process holds the store folder and did not take the message in time
        refused,    // as Forwarding::refused
        lockFailed, // the store folder's lock could not be made or taken (see failure())
    };

    // A message is a link or nothing, at most this many bytes.
    static constexpr qsizetype maximumMessageBytes = 4096;

    // $XDG_RUNTIME_DIR/<bundle id>/instance, or /tmp/kelvo-<uid>/<bundle id>/instance without it.
    // The socket's folder and the one above it must be this user's, mode 0700.
    static std::filesystem::path socketPath(const std::string& bundleIdentifier);

    explicit SingleInstance(std::filesystem::path socket, QObject* parent = nullptr);

    // Hands `message` to a running instance and waits up to `timeoutMilliseconds` for its
    // acknowledgement. Plain system calls, so it can run before the Qt application exists.
    Forwarding forward(const QString& message, int timeoutMilliseconds = 2000);
    // Hands `message` to the running Kelvo, or takes `storeLock` when no process holds it. A
    // Kelvo that is busy, or still starting and not yet listening, is waited for up to
    // `patience`; a running Kelvo answering late gets the message once, not once per try. Plain
    // system calls, like forward().
    Claim claim(const QString& message, FolderLock& storeLock, std::chrono::milliseconds patience);
    // Listens on the socket, taking over one left by a process that is gone; needs the Qt
    // application.
    bool listen();

    // Why forward() refused or listen() failed, for the log.
    const QString& failure() const { return failure_; }

signals:
    void messageReceived(const QString& message);

private:
    void acceptConnections();
    bool preparePrivateFolder();

    std::filesystem::path socket_;
    QLocalServer server_;
    QString failure_;
};

// Whether the folder is a real folder (not a link) owned by this user with mode 0700.
bool isPrivateFolder(const std::filesystem::path& folder);

}  // namespace kelvo

/*
 * Lets a test play the publisher of an update on its own machine: it packs an archive in memory,
 * signs the message that describes it and serves bytes over HTTP. The output of makeTarGz goes
 * into releaseMessage, whose text TestSigningKey signs; the test then gives LoopbackServer the
 * bodies to answer with. The server works through signals and timers, so it answers only while the
 * event loop of its thread runs, which spinUntil sees to while it waits.
 */
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include "KelvoCore/Support/Base64.hpp"

namespace kelvo::testing {

// Runs the event loop until `done` holds; false when it still does not after the bound.
template <typename Predicate>
bool spinUntil(Predicate done, int boundMilliseconds = 10000) {
    QDeadlineTimer deadline(boundMilliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // bound of 0, and one met during the last pass still counts. It is called many times and
    // should have no side effects.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// An Ed25519 key pair made for the test.
class TestSigningKey {
public:
    // Each object makes a fresh key, so a signature from one does not verify with the public key
    // of another.
    TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
        if (!key_) throw std::runtime_error("no key");
    }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string publicKeyBase64() const {
        unsigned char bytes[32];
        // On the way in this is the room in the buffer, on the way out the bytes written; a raw
        // Ed25519 public key takes 32.
        std::size_t length = sizeof bytes;
        EVP_PKEY_get_raw_public_key(key_.get(), bytes, &length);
        return base64Encode(std::string_view(reinterpret_cast<const char*>(bytes), length));
    }

    std::string sign(const QByteArray& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        unsigned char signature[64];
        std::size_t length = sizeof signature;
        // No digest is named because Ed25519 hashes the message itself. It also signs in a single
        // call, so there is no update step.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<std::size_t>(message.size()));
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

    std::string signBase64(const QByteArray& message) const { return base64Encode(sign(message)); }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// What a release signs for an archive announced as this build and version, spelled out apart from
// the updater's own making of it, so that the two must agree.
inline QByteArray releaseMessage(const QString& build, const QString& version, qint64 length, const QByteArray& archive) {
    // The length is passed apart from the archive, so a test can announce one that differs from
    // the real size. For build 42 and length 1000 the second and third lines are "build:42" and
    // "length:1000"; no newline follows the version.
    return "kelvo-update-archive\nbuild:" + build.toUtf8() + "\nlength:" + QByteArray::number(length) + "\nsha256:" +
           QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + "\nversion:" + version.toUtf8();
}

// One entry of a test archive: a file with its bytes, a folder, or a link with its target.
struct ArchiveEntry {
    enum class Kind { file, folder, link, fifo };
    std::string path;
    Kind kind = Kind::file;
    // The bytes of a file or the target of a link; not used for the other kinds.
    std::string content = {};
    // Applies to folders too, so a folder that must be entered once unpacked needs its own value,
    // such as 0755.
    mode_t permissions = 0644;
};

// The .tar.gz of the entries, written by libarchive.
inline QByteArray makeTarGz(const std::vector<ArchiveEntry>& entries) {
    // Libarchive writes into this fixed block and does not enlarge it, so the compressed archive
    // must fit in 16 MiB.
    std::vector<char> buffer(16 * 1024 * 1024);
    std::size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const ArchiveEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.c_str());
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size stands in the tar header, so it has to be set before the header is written.
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveEntry::Kind::link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.c_str());
            break;
        case ArchiveEntry::Kind::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_entry_set_perm(entry, item.permissions);
        archive_write_header(writer, entry);
        // Only a file has data after its header; a link's target is part of the header itself.
        if (item.kind == ArchiveEntry::Kind::file) archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive and what gzip still holds, so `used` is final only
    // from here on.
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(buffer.data(), static_cast<qsizetype>(used));
}

// A plain HTTP server on 127.0.0.1 answering GET requests from a table of paths; any other path
// is a 404. Counts the requests it receives.
class LoopbackServer : public QObject {
    struct Response {
        int status = 200;
        QByteArray body;
        // Zero sends the body in one go.
        int dripMilliseconds = 0;
    };

public:
    LoopbackServer() {
        // Port 0 lets the system pick a free port, so servers of several tests can run side by
        // side.
        if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no loopback server");
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    QString url(const QString& path) const {
        // The path follows the port directly, so it must begin with a slash. It is filled in last,
        // so an escape such as %20 in it is not taken for a placeholder.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void setResponse(const QString& path, QByteArray body, int status = 200) {
        // Replaces any earlier answer for the path, a drip included. The table is read per
        // request, so answers can change between requests.
        responses_[path.toStdString()] = {status, std::move(body)};
    }
    // Answers at once but sends the body a byte every `intervalMilliseconds`, as a server that
    // holds a connection open without ever ending it.
    void setDrip(const QString& path, QByteArray body, int intervalMilliseconds) {
        responses_[path.toStdString()] = {200, std::move(body), intervalMilliseconds};
    }
    int requestCount() const { return requests_; }
    const std::vector<std::string>& requestedPaths() const { return paths_; }

private:
    void serve(QTcpSocket* socket) {
        // Shared with the handler below, since a request may arrive in several pieces.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            // The blank line ends the request's headers; until it has come, the handler returns
            // and waits for more.
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
            const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string();
            ++requests_;
            // Recorded before the lookup, so requests answered with 404 are counted as well.
            paths_.push_back(path);
            const auto found = responses_.find(path);
            const Response response = found == responses_.end() ? Response{404, "not here"} : found->second;
            socket->write("HTTP/1.1 " + QByteArray::number(response.status) +
                          (response.status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n");
            if (response.dripMilliseconds > 0) return drip(socket, response);
            socket->write(response.body);
            // Qt closes the connection only after the bytes still waiting have been written.
            socket->disconnectFromHost();
        });
    }

    static void drip(QTcpSocket* socket, const Response& response) {
        // The socket owns the timer, so a client that leaves early ends the drip when the socket
        // is deleted.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, sent, body = response.body] {
            // The close takes a tick of its own: 3 bytes at 100 ms go out at about 100, 200 and
            // 300 ms, and the connection closes at 400.
            if (*sent == body.size()) return socket->disconnectFromHost();
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(response.dripMilliseconds);
    }

    QTcpServer server_;
    std::map<std::string, Response> responses_;
    int requests_ = 0;
    std::vector<std::string> paths_;
};

}  // namespace kelvo::testing

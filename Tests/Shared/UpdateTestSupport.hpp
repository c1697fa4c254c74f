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
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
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
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// An Ed25519 key pair made for the test.
class TestSigningKey {
public:
    TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
        if (!key_) throw std::runtime_error("no key");
    }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string publicKeyBase64() const {
        unsigned char bytes[32];
        std::size_t length = sizeof bytes;
        EVP_PKEY_get_raw_public_key(key_.get(), bytes, &length);
        return base64Encode(std::string_view(reinterpret_cast<const char*>(bytes), length));
    }

    std::string sign(const QByteArray& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        unsigned char signature[64];
        std::size_t length = sizeof signature;
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<std::size_t>(message.size()));
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

    std::string signBase64(const QByteArray& message) const { return base64Encode(sign(message)); }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// One entry of a test archive: a file with its bytes, a folder, or a link with its target.
struct ArchiveEntry {
    enum class Kind { file, folder, link, fifo };
    std::string path;
    Kind kind = Kind::file;
    std::string content = {};
    mode_t permissions = 0644;
};

// The .tar.gz of the entries, written by libarchive.
inline QByteArray makeTarGz(const std::vector<ArchiveEntry>& entries) {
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
        if (item.kind == ArchiveEntry::Kind::file) archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(buffer.data(), static_cast<qsizetype>(used));
}

// A plain HTTP server on 127.0.0.1 answering GET requests from a table of paths; any other path
// is a 404. Counts the requests it receives.
class LoopbackServer : public QObject {
public:
    LoopbackServer() {
        if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no loopback server");
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void setResponse(const QString& path, QByteArray body, int status = 200) {
        responses_[path.toStdString()] = {status, std::move(body)};
    }
    int requestCount() const { return requests_; }
    const std::vector<std::string>& requestedPaths() const { return paths_; }

private:
    void serve(QTcpSocket* socket) {
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
            const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string();
            ++requests_;
            paths_.push_back(path);
            const auto found = responses_.find(path);
            const int status = found == responses_.end() ? 404 : found->second.first;
            const QByteArray body = found == responses_.end() ? QByteArray("not here") : found->second.second;
            socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    std::map<std::string, std::pair<int, QByteArray>> responses_;
    int requests_ = 0;
    std::vector<std::string> paths_;
};

}  // namespace kelvo::testing

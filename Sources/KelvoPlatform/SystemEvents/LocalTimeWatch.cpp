#include "KelvoPlatform/SystemEvents/LocalTimeWatch.hpp"

#include <QFile>
#include <QFileInfo>

namespace kelvo {
namespace {

// Compiled zone files take a few kilobytes; reading more would only mean the file is not one.
constexpr qint64 maxZoneFileBytes = 1024 * 1024;

}  // namespace

LocalTimeWatch::LocalTimeWatch(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), watcher_(this) {
    lastSignature_ = signature();
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo(folder).isDir()) watcher_.addPath(folder);
    watchFile();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &LocalTimeWatch::check);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LocalTimeWatch::check);
}

void LocalTimeWatch::check() {
    watchFile();
    QByteArray current = signature();
    if (current == lastSignature_) return;
    lastSignature_ = std::move(current);
    emit changed();
}

void LocalTimeWatch::watchFile() {
    // A watch stays on the file it was put on, not on the name: after a replacement it moves to
    // the new file.
    if (watcher_.files().contains(path_)) watcher_.removePath(path_);
    if (QFileInfo::exists(path_)) watcher_.addPath(path_);
}

QByteArray LocalTimeWatch::signature() const {
    QByteArray result = QFileInfo(path_).symLinkTarget().toUtf8();
    result += '\0';
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) result += file.read(maxZoneFileBytes + 1);
    return result;
}

}  // namespace kelvo

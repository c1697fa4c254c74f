#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kelvo {

// One version the feed offers.
struct UpdateItem {
    // What people read ("1.2"); the reminder policy keeps it.
    QString version;
    // Dotted numbers; what decides whether the item is newer than the running build.
    QString build;
    QUrl archiveURL;
    qint64 length = 0;
    // Ed25519 over UpdateSignature::signedMessage of this item and its archive, 64 bytes.
    QByteArray signature;
};

struct UpdateState {
    // installing: the archive is downloaded and verified, waiting to be installed.
    enum class Stage { notDownloaded, installing };
    Stage stage = Stage::notDownloaded;
    bool userInitiated = false;
};

enum class UpdateChoice { install, skip, dismiss };

}  // namespace kelvo

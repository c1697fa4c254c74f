#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace kelvo {

// Notices a new system time zone by watching the zone file (/etc/localtime) and the folder that
// holds it: timedatectl replaces the link, an editor may rewrite the file in place. A missing
// file or folder is simply not watched.
class LocalTimeWatch : public QObject {
    Q_OBJECT

public:
    explicit LocalTimeWatch(QString path, QObject* parent = nullptr);

signals:
    // Only when the link's target or the file's content differs from what was seen last.
    void changed();

private:
    void check();
    void watchFile();
    QByteArray signature() const;

    QString path_;
    QFileSystemWatcher watcher_;
    QByteArray lastSignature_;
};

}  // namespace kelvo

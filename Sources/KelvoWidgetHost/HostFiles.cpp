/*
 * Generates three small desktop integration files for the host program and keeps them up to date
 * on disk. update() compares each generated text with the file and rewrites it only on a
 * difference. The autostart entry alone is also removed, once no widget is placed. Write failures
 * are silent, so a caller learns nothing of them.
 */
#include "HostFiles.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvo {
namespace {

// The program path in a desktop entry's Exec line, quoted as desktop entries require.
QString quoted(const QString& program) {
    QString escaped = program;
    // Backslashes go first: a$b becomes a\$b, and escaping them last would double the backslash
    // just added.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An entry an older host left readable by everyone is closed even when its content stays.
void writeWhenDifferent(const QString& path, const QString& content) {
    const QByteArray bytes = content.toUtf8();
    QFile existing(path);
    // Reading one byte more than expected exposes a longer file: for abc against abcd four bytes
    // are read and the comparison fails.
    if (existing.open(QIODevice::ReadOnly) && existing.read(bytes.size() + 1) == bytes) {
        constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (existing.permissions() & others) existing.setPermissions(ownerOnly);
        return;
    }
    // QSaveFile does not create missing directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a reader sees
    // the old entry or the new one, not half of it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    // Set before the content goes in, so the bytes are not readable by others in between.
    file.setPermissions(ownerOnly);
    file.write(bytes);
    file.commit();
}

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

}  // namespace

HostFiles::HostFiles(QString program) : program_(std::move(program)) {}

QString HostFiles::launcherPath() { return dataHome() + QStringLiteral("/applications/com.kelvo.WidgetHost.desktop"); }
QString HostFiles::dbusServicePath() { return dataHome() + QStringLiteral("/dbus-1/services/com.kelvo.WidgetHost.service"); }
QString HostFiles::autostartPath() { return configHome() + QStringLiteral("/autostart/com.kelvo.WidgetHost.desktop"); }

QString HostFiles::launcher() const {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Kelvo小组件\nExec=%1 --gallery\n"
                          "Icon=preferences-desktop\nCategories=Utility;\nDBusActivatable=false\n")
        .arg(quoted(program_));
}

QString HostFiles::dbusService() const {
    // D-Bus service files take the command unquoted, split at spaces.
    return QStringLiteral("[D-BUS Service]\nName=com.kelvo.WidgetHost\nExec=%1\n").arg(program_);
}

QString HostFiles::autostart() const {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Kelvo小组件\nExec=%1\nNoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoted(program_));
}

void HostFiles::update(bool anyWidgetPlaced) const {
    writeWhenDifferent(launcherPath(), launcher());
    // Without quoting, a path like /opt/my apps/host would be cut at the space, so no service file
    // is written for it.
    if (!program_.contains(QLatin1Char(' '))) writeWhenDifferent(dbusServicePath(), dbusService());
    if (anyWidgetPlaced) {
        writeWhenDifferent(autostartPath(), autostart());
    } else if (QFileInfo(autostartPath()).isFile()) {
        QFile::remove(autostartPath());
    }
}

}  // namespace kelvo

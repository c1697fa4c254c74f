#pragma once

#include <QString>

namespace kelvo {

// The entries that name the host program to the desktop: its launcher, its D-Bus activation file
// and, while a widget is placed, its autostart entry. Each is written only when its content differs.
class HostFiles {
public:
    explicit HostFiles(QString program);

    QString launcher() const;
    QString dbusService() const;
    QString autostart() const;

    static QString launcherPath();
    static QString dbusServicePath();
    static QString autostartPath();

    void update(bool anyWidgetPlaced) const;

private:
    QString program_;
};

}  // namespace kelvo

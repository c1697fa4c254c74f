#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include "KelvoPlatform/Appearance/SystemAppearance.hpp"

namespace kelvo {

// The desktop's colour scheme from the settings portal (org.freedesktop.appearance color-scheme:
// 1 prefers dark, 0 and 2 light) and its SettingChanged signal; without a portal answer, the
// lightness of the palette's window colour.
class PortalSystemAppearance : public SystemAppearance {
    Q_OBJECT

public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";

    explicit PortalSystemAppearance(QDBusConnection bus, QObject* parent = nullptr);

private slots:
    void readAnswered(const QDBusMessage& reply);
    // SettingChanged(group, key, value).
    void settingChanged(const QDBusMessage& signal);

private:
    static bool paletteIsDark();

    QDBusConnection bus_;
};

}  // namespace kelvo

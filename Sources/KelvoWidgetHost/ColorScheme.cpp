/*
 * Decides between light and dark and reports later changes. The constructor starts from the
 * environment or palette, then lets the desktop portal's answer over D-Bus replace it. Later
 * portal signals pass through `settingChanged` to `apply`, which stores the scheme and emits
 * `changed`. A forced scheme skips the bus entirely.
 */
#include "ColorScheme.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace kelvo {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

std::optional<WidgetBundle::Scheme> forcedScheme() {
    const QString forced = qEnvironmentVariable("KELVO_COLOR_SCHEME");
    if (forced == QLatin1String("dark")) return WidgetBundle::Scheme::dark;
    if (forced == QLatin1String("light")) return WidgetBundle::Scheme::light;
    // The match is exact, so "Dark" or another text counts as not forced.
    return std::nullopt;
}

WidgetBundle::Scheme paletteScheme() {
    // Lightness runs from 0 to 255, so 128 splits it in half: 127 is dark, 128 is light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? WidgetBundle::Scheme::dark
                                                                                 : WidgetBundle::Scheme::light;
}

// A Read reply's value may come wrapped in a variant more than once.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

WidgetBundle::Scheme ColorScheme::withoutPortal() { return forcedScheme().value_or(paletteScheme()); }

ColorScheme::ColorScheme(QObject* parent) : QObject(parent), scheme_(withoutPortal()) {
    if (forcedScheme()) {
        forced_ = true;
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribed before the read below, so a change made between the two is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Blocks construction for at most a second; on an error or timeout the scheme chosen above
    // stays.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        if (const auto scheme = portalScheme(reply.arguments().front())) scheme_ = *scheme;
    }
}

std::optional<WidgetBundle::Scheme> ColorScheme::portalScheme(const QVariant& value) {
    bool ok = false;
    const uint preference = unwrapped(value).toUInt(&ok);
    if (!ok) return std::nullopt;
    if (preference == 1) return WidgetBundle::Scheme::dark;
    if (preference == 2) return WidgetBundle::Scheme::light;
    return std::nullopt;
}

void ColorScheme::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (forced_ || group != appearanceGroup || key != colorSchemeKey) return;
    // With no stated preference, such as 0, the palette decides, so the previous portal choice
    // does not linger.
    apply(portalScheme(value.variant()).value_or(paletteScheme()));
}

void ColorScheme::apply(WidgetBundle::Scheme scheme) {
    // Repeated signals with the same result stay silent. The new value is stored before emitting,
    // so a slot calling `scheme()` sees it.
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit changed();
}

}  // namespace kelvo

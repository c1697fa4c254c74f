/*
 * Seeds the dark flag from the palette, then lets the desktop portal correct it. The constructor
 * subscribes to the change signal and sends one asynchronous Read; both replies pass through
 * prefersDark and end in setDark, which stays silent when nothing differs. A reply that cannot be
 * read as a number leaves the current flag in place.
 */
#include "KelvoPlatform/Appearance/PortalSystemAppearance.hpp"

#include <optional>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QPalette>

namespace kelvo {
namespace {

const QString settingsPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read answers a variant inside a variant; SettingChanged carries one variant.
QVariant unwrapped(QVariant value) {
    // Peels every layer, so the doubly wrapped Read answer and the singly wrapped signal value
    // come out alike.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

// 1 gives true and any other number false; a value that is no number gives nullopt, so the callers
// keep what they have.
std::optional<bool> prefersDark(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrapped(value).toUInt(&ok);
    if (!ok) return std::nullopt;
    return scheme == 1;
}

}  // namespace

PortalSystemAppearance::PortalSystemAppearance(QDBusConnection bus, QObject* parent)
    : SystemAppearance(paletteIsDark(), parent), bus_(std::move(bus)) {
    // Without a bus the palette's verdict simply stands.
    if (!bus_.isConnected()) return;
    // Subscribed before Read is sent, so a change in between is not missed.
    bus_.connect(QString::fromLatin1(portalService), settingsPath, settingsInterface, QStringLiteral("SettingChanged"),
                 this, SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), settingsPath,
                                                       settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Start-up must not wait on a slow portal: the palette holds until the answer comes.
    bus_.callWithCallback(read, this, SLOT(readAnswered(QDBusMessage)));
}

void PortalSystemAppearance::readAnswered(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    if (const auto dark = prefersDark(reply.arguments().first())) setDark(*dark);
}

void PortalSystemAppearance::settingChanged(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    // The size is tested first because the indexing after it relies on three arguments; changes to
    // other settings are dropped here.
    if (arguments.size() != 3 || arguments[0].toString() != appearanceGroup || arguments[1].toString() != colorSchemeKey)
        return;
    if (const auto dark = prefersDark(arguments[2])) setDark(*dark);
}

bool PortalSystemAppearance::paletteIsDark() {
    // The palette belongs to a GUI application; under a plain QCoreApplication, or none, the
    // answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

}  // namespace kelvo

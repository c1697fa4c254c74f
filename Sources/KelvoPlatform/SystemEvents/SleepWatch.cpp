#include "KelvoPlatform/SystemEvents/SleepWatch.hpp"

#include <QDBusConnectionInterface>

namespace kelvo {
namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");

}  // namespace

SleepWatch::SleepWatch(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Subscribed without a sender: the check below is ours, asked of the bus when a signal comes,
    // so it follows the name to whoever owns it then.
    bus_.connect(QString(), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                 QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(QDBusMessage)));
}

void SleepWatch::prepareForSleep(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (message.signature() != QLatin1String("b") || arguments.value(0).toBool()) return;
    const QDBusConnectionInterface* names = bus_.interface();
    if (!names) return;
    const QDBusReply<QString> owner = names->serviceOwner(login1Service);
    if (!owner.isValid() || owner.value() != message.service()) return;
    emit didWake();
}

}  // namespace kelvo

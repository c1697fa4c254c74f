#include "KelvoPlatform/SystemEvents/SleepWatch.hpp"

#include "KelvoPlatform/BusDaemon.hpp"

namespace kelvo {
namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");

}  // namespace

SleepWatch::SleepWatch(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Subscribed without a sender: the check below is ours, asked of the bus when a signal comes
    // (its answer through the event loop), so it follows the name to whoever owns it then.
    bus_.connect(QString(), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                 QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(QDBusMessage)));
}

void SleepWatch::prepareForSleep(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (message.signature() != QLatin1String("b") || arguments.value(0).toBool()) return;
    BusDaemon::ask(bus_, QStringLiteral("GetNameOwner"), {login1Service}, this,
                   [this, sender = message.service()](const QDBusMessage& reply) {
                       if (BusDaemon::ownerIn(reply) == sender) emit didWake();
                   });
}

}  // namespace kelvo

/*
 * Puts the host on the session bus and forwards the exported slots to it; another process can use
 * the static call to reach the host already running.
 */
#include "HostBus.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "WidgetHost.hpp"

namespace kelvo {

HostBus::HostBus(WidgetHost& host) : QObject(&host), host_(host) {}

bool HostBus::registerOnSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // No queueing and no replacement: whoever registers first keeps the name, and a later host
    // gets false at once instead of waiting for it.
    const auto reply = bus.interface()->registerService(QLatin1String(service), QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) return false;
    return bus.registerObject(QLatin1String(path), this, QDBusConnection::ExportAllSlots);
}

bool HostBus::askRunningHostToShowGallery() {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                       QLatin1String(service), QStringLiteral("ShowGallery"));
    // Blocks for at most 5 seconds; an error reply or a timeout counts as failure.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void HostBus::ReloadTimelines(const QString& kind) { host_.reloadTimelines(kind); }
void HostBus::ReloadAllTimelines() { host_.reloadAllTimelines(); }
void HostBus::ShowGallery() { emit host_.galleryRequested(); }
QString HostBus::Instances() { return host_.instancesJson(); }

}  // namespace kelvo

#pragma once

#include <functional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace kelvo {

// Questions to the bus daemon itself (who owns a name, which names it can start) that wait for
// nothing: the answer comes through the event loop, so the asking thread never blocks on the bus.
class BusDaemon {
public:
    // `answered` gets the reply or the error, and does not run once `context` is gone.
    static void ask(const QDBusConnection& bus, const QString& method, const QVariantList& arguments, QObject* context,
                    std::function<void(const QDBusMessage& reply)> answered);
    // The owner a GetNameOwner reply names; empty for an error (nobody owns the name).
    static QString ownerIn(const QDBusMessage& reply);
};

}  // namespace kelvo

/*
 * Delivers one reminder from three arguments and exits with 0 on success, 1 on failure, 2 on a
 * wrong argument count.
 */
#include <QCoreApplication>
#include <QDBusConnection>

#include "KelvoPlatform/Notifications/ReminderDelivery.hpp"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) return 2;
    const kelvo::FreedesktopNotifier notifier(QDBusConnection::sessionBus(), argv[2]);
    return kelvo::ReminderDelivery::deliver(argv[1], notifier, argv[3]) ? 0 : 1;
}

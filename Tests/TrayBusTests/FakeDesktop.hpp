/*
 * Plays the desktop's side of the tray and settings conversations on D-Bus. The watcher and the
 * signal counter only record what reaches them, while the portal answers reads and announces
 * changes from one shared value. None of them is on the bus by itself: a test exports the object
 * or connects its slots first.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

namespace kelvo::testing {

// The panel's side of the tray protocol: the StatusNotifierWatcher items register with.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    bool hostRegistered() const { return true; }

    // Names in order of arrival, repeats included, so a list equal to one name also shows that the
    // item registered once.
    QStringList items;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { items.append(service); }
};

// What a panel host hears from an item.
class ItemSignals : public QObject {
    Q_OBJECT

public:
    int icons = 0;
    int toolTips = 0;
    QStringList labels;

public slots:
    void newIcon() {
        ++icons;
        emit heard();
    }
    void newToolTip() {
        ++toolTips;
        emit heard();
    }
    void newLabel(const QString& label, const QString&) {
        labels.append(label);
        emit heard();
    }

signals:
    // Emitted after the counter or list is updated, so a listener sees the new state.
    void heard();
};

// The settings portal with one setting, the colour scheme.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeSettingsPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    uint colorScheme = 0;

    void switchTo(uint scheme) {
        // Stored before the signal goes out, so that a Read made in answer to it gets the new
        // value.
        colorScheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(colorScheme));
        bus_.send(signal);
    }

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return {};
        // Two variants, one inside the other: the outer is the declared return type, the inner
        // carries the number. The signal above wraps the number only once.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

private:
    QDBusConnection bus_;
};

}  // namespace kelvo::testing

/*
 * Puts the tray item on the session bus and keeps the panel informed of it. The constructor
 * exports the object, claims a bus name and announces that name to the watcher; a new owner of the
 * watcher's name causes another announcement. setLook stores the look and emits a signal for each
 * visible part that differs, which the adaptor relays to the bus. Hosts read the values back
 * through the adaptor, which draws on look_ and iconPixmap_.
 */
#include "KelvoPlatform/Tray/StatusNotifierItem.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QtEndian>

#include "KelvoPlatform/Tray/StatusNotifierItemAdaptor.hpp"

// Travels as one D-Bus structure, (iiay); the reader below has to take the fields in the same
// order.
QDBusArgument& operator<<(QDBusArgument& argument, const kelvo::StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, kelvo::StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

// Signature (sa(iiay)ss), so the order of the fields is part of the protocol and not free to
// change.
QDBusArgument& operator<<(QDBusArgument& argument, const kelvo::StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmap << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, kelvo::StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmap >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

namespace kelvo {
namespace {

// QtDBus can marshal these types only once they are registered, so the constructor calls this
// before exporting the object. The static makes it happen once, however many items are created.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    (void)registered;
}

// The process id keeps processes apart and the counter keeps items within one apart: in process
// 4242 the first name ends in -4242-1, the next in -4242-2.
QString nextServiceName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

}  // namespace

bool StatusNotifierItem::watcherPresent(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    // Waits for the bus to answer. A failed reply yields false, as if there were no watcher.
    return bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService)).value();
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent)
    : StatusItem(parent), bus_(std::move(bus)), serviceName_(nextServiceName()) {
    registerTypes();
    // QtDBus finds adaptors among the children of the exported object, so the item has to be the
    // parent; it also deletes the adaptor.
    auto* adaptor = new StatusNotifierItemAdaptor(this);
    connect(this, &StatusNotifierItem::newIcon, adaptor, &StatusNotifierItemAdaptor::NewIcon);
    connect(this, &StatusNotifierItem::newToolTip, adaptor, &StatusNotifierItemAdaptor::NewToolTip);
    connect(this, &StatusNotifierItem::newLabel, adaptor, &StatusNotifierItemAdaptor::XAyatanaNewLabel);
    // Each early return leaves registered_ false, so the item reports itself unavailable while
    // setLook keeps working.
    if (!bus_.isConnected()) return;
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) return;
    if (!bus_.registerService(serviceName_)) {
        // Without this the path would stay taken on the connection although no name leads to it.
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        return;
    }
    watcherWatch_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcherWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // An empty new owner means the watcher left the bus; the item is then unavailable
                // until another takes the name.
                registered_ = !newOwner.isEmpty();
                // A panel that restarts forgets its items.
                if (registered_) registerWithWatcher();
            });
    // Asked after the watch is in place, so a watcher that arrives in between is still noticed.
    registered_ = watcherPresent(bus_);
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!bus_.isConnected()) return;
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(QString::fromLatin1(objectPath));
}

void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService),
                                                       QStringLiteral("/StatusNotifierWatcher"),
                                                       QString::fromLatin1(watcherService),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // Only the bus name is sent; hosts look for the object at the path fixed by convention, so
    // objectPath cannot be changed freely.
    call << serviceName_;
    // Never block: the watcher may be slow or live in this very process.
    bus_.asyncCall(call);
}

void StatusNotifierItem::setLook(const StatusItemLook& look) {
    // The new look is stored before a signal goes out, so whoever reads back at once gets the new
    // values.
    const StatusItemLook previous = std::exchange(look_, look);
    // Compares what is actually shown: a new fallbackIcon while `image` is set causes neither
    // scaling nor a signal.
    const QImage& shown = look.image.isNull() ? look.fallbackIcon : look.image;
    const QImage& shownBefore = previous.image.isNull() ? previous.fallbackIcon : previous.image;
    if (shown != shownBefore) {
        iconPixmap_ = pixmaps(shown);
        emit newIcon();
    }
    if (look.toolTip != previous.toolTip) emit newToolTip();
    if (look.title != previous.title) emit newLabel(look.title, QString());
}

StatusNotifierPixmaps StatusNotifierItem::pixmaps(const QImage& image) {
    StatusNotifierPixmaps result;
    if (image.isNull()) return result;
    for (const int height : {16, 22, 32}) {
        // Width follows the aspect ratio: 44 by 22 becomes 32 by 16, 44 by 22 and 64 by 32. The
        // lower bound matters for very narrow images: 1 by 100 at height 16 would round 0.16 down
        // to 0.
        const int width = std::max(1, qRound(double(image.width()) * height / image.height()));
        const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        StatusNotifierPixmap pixmap{width, height, QByteArray(width * height * 4, Qt::Uninitialized)};
        auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
            // A pixel is a 32-bit number in host order; on a little-endian machine its bytes lie
            // as B, G, R, A and leave here as A, R, G, B.
            for (int x = 0; x < width; ++x) *out++ = qToBigEndian(line[x]);
        }
        result.append(std::move(pixmap));
    }
    return result;
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const {
    // "Sync\nDone\n3 files" gives the title "Sync" and the description "Done\n3 files"; without a
    // line break the whole text is the title.
    const qsizetype lineBreak = look_.toolTip.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) return {QString(), {}, look_.toolTip, QString()};
    return {QString(), {}, look_.toolTip.left(lineBreak), look_.toolTip.mid(lineBreak + 1)};
}

void StatusNotifierItem::activate(int x, int y) { emit activated(QPoint(x, y)); }

}  // namespace kelvo

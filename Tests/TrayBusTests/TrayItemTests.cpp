/*
 * Drives the tray item, the tray host and the portal-backed appearance over a session bus on which
 * the tests themselves play the desktop. FakePanel opens a connection of its own, owns the watcher
 * name and reads, calls and hears the item as a panel would; destroying it takes the name off the
 * bus, which is how a panel vanishes here. Both sides share one thread, so bus results are awaited
 * with qWaitFor, which runs the event loop until the condition holds or the time is up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>


#include "FakeDesktop.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/MenuBar/MenuBarController.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "KelvoPlatform/Appearance/PortalSystemAppearance.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "KelvoPlatform/Tray/StatusNotifierItem.hpp"
#include "KelvoPlatform/Tray/TrayHost.hpp"
#include "TemporaryFolder.hpp"
#include "TrayTestSupport.hpp"

namespace kelvo {
namespace {

using testing::dayIn;
using testing::LabelWorld;

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// A connection of its own on the session bus, as a desktop process would have.
class DesktopConnection {
public:
    // A named connection is separate from sessionBus(), so the bus sees two clients although both
    // live in this process. Qt hands back an existing connection when the name is already open, so
    // two objects with the same name must not overlap.
    explicit DesktopConnection(const QString& name)
        : name_(name), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    // This removes the name from Qt's table; the connection itself closes when the last handle to
    // it goes, here bus_ right afterwards. The bus then gives up the service names the connection
    // owned.
    ~DesktopConnection() { QDBusConnection::disconnectFromBus(name_); }
    QDBusConnection& bus() { return bus_; }

private:
    QString name_;
    QDBusConnection bus_;
};

// The panel and its host: a watcher items register with, and the host's reads, calls and ears.
class FakePanel {
public:
    FakePanel() : connection_(QStringLiteral("fake-panel")) {
        // The object is exported before the service name is claimed, so a client that sees the
        // name appear already finds something to register with.
        registered_ = bus().registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                      bus().registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    QDBusConnection& bus() { return connection_.bus(); }
    bool isRegistered() const { return registered_; }

    // Reads run the event loop while they wait: the item answers from this very thread.
    QVariant property(const QString& service, const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << itemInterface << name;
        const QDBusMessage reply = bus().call(get, QDBus::BlockWithGui);
        // An error reply becomes an invalid QVariant, which reads as an empty string or false, so
        // a failed read shows up as a mismatch and not as a crash.
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        // Get returns its value wrapped in a variant, which is taken off here.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    void activate(const QString& service, int x, int y) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, itemPath, itemInterface, QStringLiteral("Activate"));
        call << x << y;
        bus().call(call, QDBus::BlockWithGui);
    }

    bool listen(const QString& service, testing::ItemSignals& ears) {
        // The slots are named by string, so a wrong signature only shows at run time as a false
        // result; the first failure ends the chain and is returned.
        return bus().connect(service, itemPath, itemInterface, QStringLiteral("NewIcon"), &ears, SLOT(newIcon())) &&
               bus().connect(service, itemPath, itemInterface, QStringLiteral("NewToolTip"), &ears,
                             SLOT(newToolTip())) &&
               bus().connect(service, itemPath, itemInterface, QStringLiteral("XAyatanaNewLabel"), &ears,
                             SLOT(newLabel(QString, QString)));
    }

    // Declared before connection_ and so destroyed after it: the connection is let go while the
    // object it exports still exists.
    testing::FakeStatusNotifierWatcher watcher;

private:
    DesktopConnection connection_;
    bool registered_ = false;
};

class TrayItemTest : public ::testing::Test {
protected:
    LabelWorld world;
    UserDefaults defaults;
    // Initialised through a member function that already uses world, so world has to stay above
    // this line. The sortMode source reaches defaults through this whenever it is called, so the
    // fixture has to outlive the model's reads.
    MenuBarLabelModel labels{sourcesReadingDefaults()};
    SystemAppearance appearance{false};

    // The model reads sortMode from the same settings the controller watches.
    MenuBarLabelModel::Sources sourcesReadingDefaults() {
        auto sources = world.sources();
        sources.sortMode = [this] { return defaults.string("sortMode"); };
        return sources;
    }

    std::unique_ptr<MenuBarController> makeController() {
        // StatusItem::make() is used as it is, so that the tests see the item it picks for the
        // desktop at hand. The clock tick does nothing and the surface is null, which leaves both
        // out of these tests.
        auto controller = std::make_unique<MenuBarController>(MenuBarController::Environment{
            .labels = labels,
            .defaults = defaults,
            .appearance = appearance,
            .makeStatusItem = [] { return StatusItem::make(); },
            .tickClock = [] {},
            .surface = nullptr,
            .monotonicClock = PanelWindow::steadyClock(),
            .panelTint = [](bool) { return QColor(Qt::white); },
        });
        return controller;
    }
};

TEST_F(TrayItemTest, TheItemRegistersShowsItsLabelAndOpensThePanel) {
    // The panel comes first, so that a watcher is on the bus by the time the controller starts.
    FakePanel panel;
    ASSERT_TRUE(panel.isRegistered());
    // The label shows one day, and the two differ in name and distance: the one 12 days away leads
    // at first, the one 40 days away under daysDesc. The text therefore tells which order is in
    // force.
    world.days = {dayIn(1, 12, "春节"), dayIn(2, 40, "远行")};
    auto controller = makeController();
    controller->start();

    auto* item = qobject_cast<StatusNotifierItem*>(controller->statusItem());
    ASSERT_NE(item, nullptr) << "a watcher on the bus makes the item a StatusNotifierItem";
    EXPECT_TRUE(item->isAvailable());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.watcher.items.isEmpty(); }));
    EXPECT_EQ(panel.watcher.items, QStringList{item->serviceName()});
    const QString service = item->serviceName();

    EXPECT_EQ(panel.property(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("春节 · 12天"));
    EXPECT_EQ(panel.property(service, QStringLiteral("XAyatanaLabel")).toString(), item->look().title);
    EXPECT_EQ(panel.property(service, QStringLiteral("Title")).toString(), QStringLiteral("Kelvo"));
    EXPECT_EQ(panel.property(service, QStringLiteral("ItemIsMenu")).toBool(), false);
    StatusNotifierPixmaps pixmaps;
    // A structured D-Bus value arrives as an undecoded QDBusArgument, so it is streamed into the
    // type instead of converted like the strings above.
    panel.property(service, QStringLiteral("IconPixmap")).value<QDBusArgument>() >> pixmaps;
    ASSERT_EQ(pixmaps.size(), 3);
    // Four bytes per pixel with no padding between rows: a pixmap of 16 by 16 has to carry 1,024
    // bytes.
    for (const auto& pixmap : pixmaps) EXPECT_EQ(pixmap.bytes.size(), pixmap.width * pixmap.height * 4);
    EXPECT_EQ(pixmaps.front().height, 16);
    StatusNotifierToolTip toolTip;
    panel.property(service, QStringLiteral("ToolTip")).value<QDBusArgument>() >> toolTip;
    EXPECT_EQ(toolTip.description, QStringLiteral("点击查看日子"));

    // The same call is made twice: the first opens the panel and the second closes it.
    panel.activate(service, 700, 24);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->isPanelShown(); }));
    panel.activate(service, 700, 24);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isPanelShown(); }));

    testing::ItemSignals ears;
    // Listening starts only now, so the counts below leave out what was sent during start-up.
    ASSERT_TRUE(panel.listen(service, ears));

    // A tick that finds the same state; the sort change after it is heard, and D-Bus keeps the
    // order of one sender's messages, so anything the tick sent would have come first.
    labels.refresh();
    // Lets work that the refresh may have queued run before the setting changes, so that the two
    // stay separate steps.
    QCoreApplication::processEvents();
    defaults.set("sortMode", "daysDesc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ears.labels.isEmpty(); }));
    EXPECT_EQ(ears.labels, QStringList{QStringLiteral("远行 · 40天")});
    EXPECT_EQ(ears.toolTips, 1);
    EXPECT_EQ(panel.property(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("远行 · 40天"));

    // The sort change may have sent icon signals too, so the count is taken here and only the
    // growth by one is checked.
    const int iconsBefore = ears.icons;
    defaults.set("menuBarStyle", "daysOnly");
    // The list keeps the label from the sort change, so the second entry belongs to the new style.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ears.labels.size() == 2; }));
    EXPECT_EQ(ears.labels.back(), QStringLiteral("40天"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ears.icons == iconsBefore + 1; }))
        << "the day's icon gives way to the calendar symbol";
    EXPECT_EQ(ears.toolTips, 1) << "the tooltip did not change";
}

// No FakePanel is made here, so the test needs a session bus on which nobody else owns the watcher
// name.
TEST_F(TrayItemTest, WithoutAWatcherOrATrayTheControllerStartsSilently) {
    world.days = {dayIn(1, 12, "春节")};
    auto controller = makeController();
    ASSERT_NO_THROW(controller->start());
    // The controller still holds an item, only an unavailable one, and a toggle then has to leave
    // the panel closed.
    ASSERT_NE(controller->statusItem(), nullptr);
    EXPECT_FALSE(controller->statusItem()->isAvailable());
    controller->toggle();
    EXPECT_FALSE(controller->isPanelShown());
}

TEST_F(TrayItemTest, TheItemIsAvailableOnlyWhileAWatcherIsThere) {
    // The optional lets the panel be destroyed and built again while controller and item stay the
    // same objects, so it is the existing item that has to recover.
    auto panel = std::make_optional<FakePanel>();
    ASSERT_TRUE(panel->isRegistered());
    auto controller = makeController();
    controller->start();
    auto* item = qobject_cast<StatusNotifierItem*>(controller->statusItem());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isAvailable());

    panel.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->isAvailable(); })) << "the panel went away";
    controller->toggle();
    EXPECT_FALSE(controller->isPanelShown());

    // The new panel brings a new watcher with an empty list, so a name in it can only come from a
    // fresh registration.
    panel.emplace();
    ASSERT_TRUE(panel->isRegistered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->isAvailable(); })) << "a panel came back";
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->watcher.items == QStringList{item->serviceName()}; }))
        << "and holds the item again";
}

TEST(TrayHostTests, TheTrayIsFollowedWithoutWaitingOnTheBus) {
    struct Case {
        const char* name;
        bool watcher;
        bool olderTray;
        bool present;
    };
    const std::vector<Case> cases{
        {"a watcher", true, false, true},
        {"the older tray alone", false, true, true},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so its watcher name is given up before the next case
        // starts.
        std::optional<FakePanel> panel;
        if (c.watcher) panel.emplace();
        // The host's callback holds a reference to this local, which is declared before the host
        // and so outlives it.
        const bool olderTray = c.olderTray;
        TrayHost host(QDBusConnection::sessionBus(), [&olderTray] { return olderTray; });
        // No event loop has run since the host was built. The empty optional keeps "not known yet"
        // apart from "no tray", which is false.
        EXPECT_EQ(host.present(), std::nullopt) << "the bus answers later";
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.present().has_value(); }));
        EXPECT_EQ(host.present(), c.present);
    }
}

TEST(TrayHostTests, PanelsComingAndGoingAreHeard) {
    bool olderTray = false;
    TrayHost host(QDBusConnection::sessionBus(), [&olderTray] { return olderTray; });
    // The first answer is awaited before the spy is attached; otherwise the step from unknown to
    // false could be counted among the changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.present() == false; }));
    QSignalSpy changes(&host, &TrayHost::changed);

    auto panel = std::make_optional<FakePanel>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.present() == true; })) << "a watcher appeared";
    panel.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.present() == false; })) << "the watcher vanished";
    // One change for false to true and one for true to false.
    EXPECT_EQ(changes.size(), 2);

    olderTray = true;
    // Setting the flag notifies nobody, so the host can find out only by asking its callback
    // again. The wait is twice the look interval, so that a look falls within it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.present() == true; }, TrayHost::olderTrayLookMilliseconds * 2))
        << "an older tray came up";
    olderTray = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.present() == false; }, TrayHost::olderTrayLookMilliseconds * 2))
        << "the older tray went away";
}

TEST(DesktopAppearanceTests, APortalSwitchingToDarkDarkensTheSurface) {
    DesktopConnection connection(QStringLiteral("fake-portal"));
    testing::FakeSettingsPortal portal(connection.bus());
    // As with the watcher, the object is in place before the name is claimed. The claim fails if
    // another portal already owns the name on this bus.
    ASSERT_TRUE(connection.bus().registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                                QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.bus().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    // Set directly and not through switchTo(), so no signal is sent and the first dark result has
    // to come from reading the setting.
    portal.colorScheme = 1;

    PortalSystemAppearance appearance(QDBusConnection::sessionBus());
    testing::TemporaryFolder folder;
    UserDefaults defaults;
    SystemEvents events;
    ThemeStore themes(folder.path(), defaults);
    // A fixed moment and time zone keep the real time out of the test.
    AppClock clock(Date(800'000'000), TimeZone::utc(), defaults, events);
    // Declared last, so it is destroyed before the objects it was built from.
    AppSurface surface(new QLabel, {themes, defaults, clock, appearance});
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface.resolution().isDark(); })) << "the portal's answer to Read";

    portal.switchTo(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !surface.resolution().isDark(); })) << "no preference reads as light";
    // Dark again, this time after a change signal and from a surface that had turned light.
    portal.switchTo(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface.resolution().isDark(); }));
    EXPECT_FALSE(surface.resolution().preferredScheme) << "the system theme follows, it does not force";
}

}  // namespace
}  // namespace kelvo

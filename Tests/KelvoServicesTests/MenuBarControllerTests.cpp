/*
 * Drives MenuBarController on fakes and follows two paths. Label state and settings go through
 * MenuBarLabelModel to the looks the recording tray item collects, and clicks on that item open
 * and close the panel. Redraws after a settings change are queued, so tests call runQueuedCalls
 * before looking, while a change of appearance draws at once. The last two tests check panel
 * placement and text colour on their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include "ClockTestSupport.hpp"
#include "Kelvo/Services/MenuBar/MenuBarController.hpp"
#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/Tray/PanelTint.hpp"
#include "TrayTestSupport.hpp"

namespace kelvo {
namespace {

using testing::dayIn;
using testing::LabelWorld;
using testing::RecordingStatusItem;
using testing::runQueuedCalls;

// Serves both as the tint the fixture hands out for dark panels and as the value PanelTint itself
// must return in the last test.
const QColor darkPanelText(0xF2, 0xF2, 0xF2);

// A controller on fakes: a recording tray item, a label model over plain fields, in-memory settings,
// a clock whose ticks are counted and a monotonic clock the test moves.
class MenuBarControllerTest : public ::testing::Test {
protected:
    // Declared ahead of labels, whose initializer already uses it. Members are built in order of
    // declaration.
    LabelWorld world;
    UserDefaults defaults;
    MenuBarLabelModel labels{sourcesReadingDefaults()};
    SystemAppearance appearance{false};
    // Not owned: the controller holds the item, so this is valid only while the controller keeps
    // it. Null until a tray is there.
    RecordingStatusItem* item = nullptr;
    bool trayThere = true;
    // Counts unavailable items too, which shows how often the controller looked for a tray.
    int itemsMade = 0;
    int ticks = 0;
    std::chrono::milliseconds monotonic{1'000'000};
    std::unique_ptr<MenuBarController> controller;

    // The model reads sortMode from the same settings the controller watches.
    MenuBarLabelModel::Sources sourcesReadingDefaults() {
        auto sources = world.sources();
        sources.sortMode = [this] { return defaults.string("sortMode"); };
        return sources;
    }

    void SetUp() override {
        world.days = {dayIn(1, 12, "春节")};
        controller = std::make_unique<MenuBarController>(MenuBarController::Environment{
            .labels = labels,
            .defaults = defaults,
            .appearance = appearance,
            .makeStatusItem =
                [this] {
                    auto made = std::make_unique<RecordingStatusItem>(trayThere);
                    ++itemsMade;
                    // The pointer is taken before ownership passes to the controller, and only
                    // from an item that has a place, so item never refers to one the controller is
                    // going to replace.
                    if (trayThere) item = made.get();
                    return made;
                },
            .tickClock = [this] { ++ticks; },
            .surface = nullptr,
            .monotonicClock = [this] { return monotonic; },
            .panelTint = [](bool dark) { return dark ? darkPanelText : QColor(Qt::black); },
        });
    }
    // Ends the controller while the model, the settings and the appearance it was given still
    // exist.
    void TearDown() override { controller.reset(); }
};

// The second start must not draw again.
TEST_F(MenuBarControllerTest, StartingShowsTheFeaturedDayOnce) {
    controller->start();
    controller->start();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->looks.size(), 1u);
    const StatusItemLook& look = item->looks.back();
    EXPECT_EQ(look.title, QStringLiteral("春节 · 12天")) << "hosts leave their own gap";
    // The label carries a leading en space (U+2002) as a gap, and the tray item gets the title
    // without it.
    EXPECT_EQ(controller->lastLabel()->title, QString(QChar(0x2002)) + QStringLiteral("春节 · 12天"));
    EXPECT_TRUE(look.toolTip.endsWith(QStringLiteral("\n点击查看日子")));
    EXPECT_FALSE(look.image.isNull());
    EXPECT_FALSE(look.fallbackIcon.isNull());
}

// Counts the looks after each change: an equal state or an unrelated setting adds none. With days
// 12 and 40 days away the nearer one leads at first, and "daysDesc" brings up the one at 40.
TEST_F(MenuBarControllerTest, SettingsAndStateChangesRedrawOnlyWhenSomethingVisibleChanged) {
    world.days.push_back(dayIn(2, 40, "远行"));
    controller->start();
    ASSERT_EQ(item->looks.size(), 1u);

    labels.refresh();
    runQueuedCalls();
    EXPECT_EQ(item->looks.size(), 1u) << "an equal state";

    defaults.set("showSeconds", true);
    runQueuedCalls();
    EXPECT_EQ(item->looks.size(), 1u) << "another setting";

    defaults.set("sortMode", "daysDesc");
    runQueuedCalls();
    ASSERT_EQ(item->looks.size(), 2u);
    EXPECT_EQ(item->looks.back().title, QStringLiteral("远行 · 40天"));

    defaults.set("menuBarStyle", "daysOnly");
    runQueuedCalls();
    ASSERT_EQ(item->looks.size(), 3u);
    EXPECT_EQ(item->looks.back().title, QStringLiteral("40天"));
    // The daysOnly style drops the image from the label.
    EXPECT_TRUE(item->looks.back().image.isNull());
    EXPECT_FALSE(item->looks.back().fallbackIcon.isNull()) << "a host that needs an icon still gets one";
}

// A ring is drawn as a template, so its colour comes from the panel and not from the day: black on
// a light panel, darkPanelText on a dark one.
TEST_F(MenuBarControllerTest, TemplateImagesAreTintedForThePanel) {
    world.days = {testing::spanDay(1, "旅行", 10, 30, DisplayStyle::ring)};
    controller->start();
    // The colour of the strongest ink; faint ink reads back only roughly through premultiplied alpha.
    const auto inkColour = [](const QImage& image) {
        QColor strongest(Qt::transparent);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // Strictly greater, so the first of several equally opaque pixels is kept, and
                // fully transparent ones never count.
                if (colour.alpha() > strongest.alpha()) strongest = colour;
            }
        }
        return strongest;
    };
    // Allows 32 steps per channel. That absorbs rounding but still tells the two tints apart, as
    // 0xF2 is 242 and black is 0.
    const auto near = [](const QColor& colour, const QColor& expected) {
        return std::abs(colour.red() - expected.red()) <= 0x20 && std::abs(colour.green() - expected.green()) <= 0x20 &&
               std::abs(colour.blue() - expected.blue()) <= 0x20;
    };
    EXPECT_EQ(inkColour(item->looks.back().image), QColor(Qt::black)) << "the ring's opaque arc";
    EXPECT_TRUE(near(inkColour(item->looks.back().fallbackIcon), Qt::black));

    // No queued calls are run before the check: the look has to arrive within setDark.
    appearance.setDark(true);
    ASSERT_EQ(item->looks.size(), 2u);
    EXPECT_EQ(inkColour(item->looks.back().image), darkPanelText);
    EXPECT_TRUE(near(inkColour(item->looks.back().fallbackIcon), darkPanelText));
}

// The controller makes an item at the start and another at each adoptTray as long as the one it
// has is unavailable: 1, 2, then 3 with the tray there. After that adoptTray keeps the item.
TEST_F(MenuBarControllerTest, ATrayThatComesAfterTheStartGetsTheItem) {
    trayThere = false;
    controller->start();
    controller->adoptTray();
    EXPECT_FALSE(controller->statusItem()->isAvailable());
    EXPECT_EQ(itemsMade, 2) << "looked again, still no tray";

    trayThere = true;
    controller->adoptTray();
    ASSERT_EQ(controller->statusItem(), item);
    // The new item is given the current label right away, although the label itself has not
    // changed.
    ASSERT_EQ(item->looks.size(), 1u);
    EXPECT_EQ(item->looks.back().title, QStringLiteral("春节 · 12天"));
    item->click();
    EXPECT_TRUE(controller->isPanelShown());

    controller->adoptTray();
    EXPECT_EQ(itemsMade, 3) << "an item with a place is kept";
}

// The clock is ticked once per opening: 1 after the first, still 1 for a show while shown, 2 after
// reopening.
TEST_F(MenuBarControllerTest, ClicksOpenAndCloseThePanel) {
    controller->start();
    item->click(QPoint(700, 0));
    ASSERT_TRUE(controller->isPanelShown());
    EXPECT_EQ(ticks, 1) << "the panel opens on the current time";
    const QRect available = QGuiApplication::screenAt(QPoint(700, 0))->availableGeometry();
    EXPECT_TRUE(available.contains(controller->panel()->geometry()));
    EXPECT_LE(controller->panel()->height(), PanelWindow::maximumPanelHeight);

    controller->show();
    EXPECT_EQ(ticks, 1) << "nothing while shown";

    item->click(QPoint(700, 0));
    EXPECT_FALSE(controller->isPanelShown());
    // A panel closed by its own item can be reopened at once; the monotonic clock has not moved
    // here. The waiting time in the next test applies to a close from outside.
    item->click();
    EXPECT_TRUE(controller->isPanelShown());
    EXPECT_EQ(ticks, 2);
}

// A press outside closes the panel, and if it fell on the tray item it also arrives there as a
// click. Clicks less than 300 ms after such a close are therefore ignored: 299 is too soon, 300
// opens.
TEST_F(MenuBarControllerTest, TheClickThatClosedThePanelOutsideDoesNotReopenIt) {
    controller->start();
    controller->show(QPoint(700, 0));
    PanelWindow* panel = controller->panel();
    // (-5, -5) in the panel's own coordinates lies just beyond its top left corner.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-5, -5), panel->mapToGlobal(QPointF(-5, -5)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &outside);
    ASSERT_FALSE(controller->isPanelShown());

    monotonic += std::chrono::milliseconds(299);
    item->click(QPoint(700, 0));
    EXPECT_FALSE(controller->isPanelShown()) << "the same click, arriving as an activation";
    // One more millisecond is enough, so the ignored click did not start the waiting time afresh.
    monotonic += std::chrono::milliseconds(1);
    item->click(QPoint(700, 0));
    EXPECT_TRUE(controller->isPanelShown());
}

// The panel is centred on the click, 700 - 180 = 520, and then pushed inside the area. At 1430 it
// would start at 1250 and pass the right edge, so it moves to 1440 - 360 = 1080. At the bottom
// there is no room below, so it ends at the click: 899 - 400 = 499.
TEST(PanelWindowTests, PlacementStaysInsideTheAvailableArea) {
    const QRect available(0, 30, 1440, 870);
    const QSize size(360, 400);
    const struct {
        const char* name;
        std::optional<QPoint> at;
        QRect expected;
    } cases[] = {
        {"below a click at the top", QPoint(700, 30), QRect(QPoint(520, 30), size)},
        {"above a click at the bottom", QPoint(700, 899), QRect(QPoint(520, 499), size)},
        {"pushed in from the right edge", QPoint(1430, 30), QRect(QPoint(1080, 30), size)},
        {"pushed in from the left edge", QPoint(10, 30), QRect(QPoint(0, 30), size)},
        {"top right without a point", std::nullopt, QRect(QPoint(1080, 30), size)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(PanelWindow::placement(size, entry.at, available), entry.expected);
    }
    // A panel larger than the area is cut down to it.
    EXPECT_EQ(PanelWindow::placement(QSize(2000, 2000), std::nullopt, available), available);
}

// Outside the dark case the palette's text colour is used on KDE. With GNOME in the
// colon-separated desktop name the light text is used even when dark is false.
TEST(PanelTintTests, DarkPanelsGetLightTemplates) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(PanelTint::textColor(false, QStringLiteral("KDE"), palette), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(PanelTint::textColor(true, QStringLiteral("KDE"), palette), darkPanelText);
    EXPECT_EQ(PanelTint::textColor(false, QStringLiteral("ubuntu:GNOME"), palette), darkPanelText);
}

}  // namespace
}  // namespace kelvo

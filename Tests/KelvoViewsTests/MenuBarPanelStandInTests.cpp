#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "Kelvo/Services/MenuBar/MenuBarController.hpp"
#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Views/MenuBar/MenuBarPanelStandIn.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "TrayTestSupport.hpp"

namespace kelvo {
namespace {

using testing::dayIn;
using testing::LabelWorld;
using testing::RecordingStatusItem;

// The tray item's controller on fakes, with the panel content the application gives it.
class MenuBarPanelStandInTest : public ::testing::Test {
protected:
    LabelWorld world;
    UserDefaults defaults;
    MenuBarLabelModel labels{world.sources()};
    SystemAppearance appearance{false};
    // Declared last and reset in TearDown, because it works on the labels, defaults and appearance
    // above and must go before them.
    std::unique_ptr<MenuBarController> controller;

    void SetUp() override {
        world.days = {dayIn(1, 12, "春节")};
        controller = std::make_unique<MenuBarController>(MenuBarController::Environment{
            .labels = labels,
            .defaults = defaults,
            .appearance = appearance,
            .makeStatusItem = [] { return std::make_unique<RecordingStatusItem>(); },
            .tickClock = [] {},
            .surface = nullptr,
            .panelTint = [](bool) { return QColor(Qt::black); },
        });
        controller->setPanelContentFactory(makeMenuBarPanelStandIn);
    }
    void TearDown() override { controller.reset(); }
};

TEST_F(MenuBarPanelStandInTest, ThePlaceholderPanelOffersTheWindowAndTheQuit) {
    std::vector<std::string> calls;
    controller->setShowMain([&] { calls.push_back("showMain"); });
    controller->setQuit([&] { calls.push_back("quit"); });
    controller->start();
    PanelWindow* panel = controller->panel();
    // The text comes from the fixture's day: dayIn(1, 12, "春节") gives the name and the 12 days.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("labelText"))->text(), QStringLiteral("春节 · 12天"));
    EXPECT_EQ(panel->background(), panel->content()->palette().color(QPalette::Window))
        << "the panel is painted in the colour its content reports";
    panel->findChild<QPushButton*>(QStringLiteral("openWindow"))->click();
    const auto quit = panel->findChild<QPushButton*>(QStringLiteral("quit"));
    EXPECT_EQ(quit->text(), QStringLiteral("完全退出Kelvo"));
    quit->click();
    // Comparing the whole vector checks the order too, and that one click makes one call.
    EXPECT_EQ(calls, (std::vector<std::string>{"showMain", "quit"}));
}

}  // namespace
}  // namespace kelvo

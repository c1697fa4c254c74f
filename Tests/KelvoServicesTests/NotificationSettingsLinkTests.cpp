/*
 * Checks how the desktop name selects a notification settings program, and that opening fails with
 * a message for the user when no program matches.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Reminders/NotificationSettingsLink.hpp"
#include "ScopedEnvironment.hpp"

namespace kelvo {
namespace {

using Command = NotificationSettingsLink::Command;

TEST(NotificationSettingsLinkTests, TheDesktopChoosesTheSettingsProgram) {
    const Command gnome{"gnome-control-center", {"notifications"}};
    const Command kde{"systemsettings", {"kcm_notifications"}};
    struct Case {
        const char* desktop;
        std::optional<Command> command;
    };
    // "ubuntu:GNOME" matches because one of its colon-separated entries is exactly GNOME.
    // "GNOME-Flashback:Unity" gives nothing, so an entry that merely begins with GNOME does not
    // count.
    for (const Case& test : {Case{"GNOME", gnome}, Case{"ubuntu:GNOME", gnome}, Case{"KDE", kde}, Case{"XFCE", std::nullopt},
                             Case{"", std::nullopt}, Case{"GNOME-Flashback:Unity", std::nullopt}}) {
        SCOPED_TRACE(test.desktop);
        EXPECT_EQ(NotificationSettingsLink::settingsCommand(test.desktop), test.command);
    }
}

TEST(NotificationSettingsLinkTests, ADesktopWithoutSettingsCannotBeOpened) {
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "XFCE");
    try {
        NotificationSettingsLink::open();
        // Reached when open() returns without throwing, which would otherwise pass unnoticed.
        FAIL() << "opened";
    } catch (const NotificationSettingsError& error) {
        EXPECT_STREQ(error.what(), "找不到系统的通知设置。");
    }
}

}  // namespace
}  // namespace kelvo

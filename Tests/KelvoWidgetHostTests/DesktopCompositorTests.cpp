/*
 * Checks the decisions DesktopCompositor makes for a window on the desktop: whether its shape has
 * to be cut, which screen a display name means, and whether a compositor runs there. The first two
 * are tables of plain inputs. The last needs a live X server, so the test starts a private one and
 * plays the compositor on it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "DesktopCompositor.hpp"
#include "XvfbServer.hpp"

namespace kelvo {
namespace {

TEST(DesktopCompositorTest, TheShapeIsCutOnlyWhereNothingComposites) {
    struct Case {
        const char* platform;
        std::optional<bool> compositing;
        bool masked;
    };
    // On xcb an unknown answer counts as no compositor, so the shape is cut; the Wayland names go
    // without a mask even when nothing is known.
    for (const Case& test : {Case{"wayland", std::nullopt, false}, Case{"wayland-egl", std::nullopt, false},
                             Case{"xcb", true, false}, Case{"xcb", false, true}, Case{"xcb", std::nullopt, true},
                             Case{"offscreen", std::nullopt, true}}) {
        EXPECT_EQ(DesktopCompositor::needsShapeMask(QString::fromLatin1(test.platform), test.compositing), test.masked)
            << test.platform << " " << (test.compositing ? (*test.compositing ? "composited" : "plain") : "unknown");
    }
}

TEST(DesktopCompositorTest, TheScreenComesFromTheDisplayName) {
    struct Case {
        const char* display;
        int screen;
    };
    // The screen follows the dot after the display number, so ":1.2" gives 2. Colons inside a
    // bracketed IPv6 host must not be taken for the separator, and a missing or non-numeric screen
    // falls back to 0.
    for (const Case& test : {Case{":0", 0}, Case{":1.2", 2}, Case{"host:3.1", 1}, Case{"", 0}, Case{":0.x", 0},
                             Case{"[::1]:5.1", 1}}) {
        EXPECT_EQ(DesktopCompositor::screenNumber(test.display), test.screen) << test.display;
    }
}

// A compositing manager announces itself by owning _NET_WM_CM_S<screen>; the test takes that
// selection itself on a private X server, as a compositor would, and gives it up again.
TEST(DesktopCompositorTest, TheSelectionOwnerOfTheScreenSaysWhetherACompositorRuns) {
    testing::XvfbServer server;
    ASSERT_TRUE(server.running());
    xcb_connection_t* connection = server.connection();
    EXPECT_FALSE(DesktopCompositor::isRunning(connection, server.screen()));

    // An unmapped input-only window is enough to own a selection.
    const xcb_window_t owner = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, server.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(server.screen());
    xcb_set_selection_owner(connection, owner, server.atom(selection), XCB_CURRENT_TIME);
    xcb_flush(connection);
    EXPECT_TRUE(DesktopCompositor::isRunning(connection, server.screen()));
    // The selection of one screen says nothing about another.
    EXPECT_FALSE(DesktopCompositor::isRunning(connection, server.screen() + 1));

    // The X server clears a selection when its owner window is destroyed, so no separate release
    // is needed.
    xcb_destroy_window(connection, owner);
    xcb_flush(connection);
    EXPECT_FALSE(DesktopCompositor::isRunning(connection, server.screen()));
    // Without a connection the answer is a plain false.
    EXPECT_FALSE(DesktopCompositor::isRunning(nullptr, 0));
}

}  // namespace
}  // namespace kelvo

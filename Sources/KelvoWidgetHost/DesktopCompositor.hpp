#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

struct xcb_connection_t;

namespace kelvo {

// Whether the desktop composites windows, so that a translucent corner shows what lies behind it.
// Without a compositor the corners show black and the window has to be cut to its shape.
class DesktopCompositor {
public:
    // Whether a compositing manager runs on that X screen: it owns the selection _NET_WM_CM_S<screen>.
    static bool isRunning(xcb_connection_t* connection, int screen);
    // The screen a DISPLAY value names (":1.2" → 2); the first screen when it names none.
    static int screenNumber(const QByteArray& display);
    // Wayland always composites; on X11 the selection's owner tells; on other platforms nothing
    // tells, and the shape is cut.
    static bool needsShapeMask(const QString& platformName, std::optional<bool> compositing);
    // The rule for this application's platform and display.
    static bool windowsNeedShapeMask();
};

}  // namespace kelvo

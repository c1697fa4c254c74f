/*
 * Decides whether windows must be cut to shape by asking the X server if a compositing manager
 * owns its selection. windowsNeedShapeMask() gathers the platform name, connection and screen, and
 * leaves the decision to needsShapeMask(), which takes plain values and touches no display.
 */
#include "DesktopCompositor.hpp"

#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace kelvo {

bool DesktopCompositor::isRunning(xcb_connection_t* connection, int screen) {
    if (!connection || xcb_connection_has_error(connection)) return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // Only an existing atom: a compositor that ever ran made it.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    // A null reply means the request failed and counts as no compositor.
    return owner && owner->owner != XCB_NONE;
}

int DesktopCompositor::screenNumber(const QByteArray& display) {
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return 0;
    // The search starts at the last colon so that dots in a host name are skipped: "my.host:0.1"
    // has its colon at 7 and the dot at 9, giving screen 1.
    const qsizetype dot = display.indexOf('.', colon);
    if (dot < 0) return 0;
    bool read = false;
    const int screen = display.mid(dot + 1).toInt(&read);
    return read && screen >= 0 ? screen : 0;
}

bool DesktopCompositor::needsShapeMask(const QString& platformName, std::optional<bool> compositing) {
    if (platformName.startsWith(QLatin1String("wayland"))) return false;
    // An empty value on xcb means the connection could not be had; the last line then asks for the
    // mask.
    if (platformName == QLatin1String("xcb") && compositing) return !*compositing;
    return true;
}

bool DesktopCompositor::windowsNeedShapeMask() {
    std::optional<bool> compositing;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            compositing = isRunning(x11->connection(), screenNumber(qgetenv("DISPLAY")));
        }
    }
    return needsShapeMask(QGuiApplication::platformName(), compositing);
}

}  // namespace kelvo

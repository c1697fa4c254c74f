/*
 * Starts an X server as a child process, connects to it over xcb and reads back which windows are
 * on its screen. The constructor does the whole setup and reports failure only by leaving the
 * display name empty, so callers check running() before they use the connection. The window query
 * walks from the root window to its children and asks the server about them one by one; each reply
 * is handed to a smart pointer that frees it.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcess>

#include <xcb/xcb.h>

namespace kelvo::testing {

// A private X server (Xvfb, no window manager, no compositor) on a display it picks itself, and a
// client connection to it, for tests that look at real windows. Stopped with the object.
class XvfbServer {
public:
    XvfbServer() {
        // -displayfd: the server takes a free display and prints its number once it accepts clients.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24")});
        if (!server_.waitForStarted(10'000)) return;
        // Waits for a whole line, since the number may arrive in pieces. The loop also ends when
        // 10 s pass without output or the process exits; with nothing printed, the line read below
        // is empty and the object stays not running.
        while (!server_.canReadLine() && server_.waitForReadyRead(10'000)) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty()) return;
        display_ = ":" + number;
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for, and the failed object still has to be disconnected. Clearing display_ is what turns
        // running() false.
        connection_ = xcb_connect(display_.constData(), &screen_);
        if (xcb_connection_has_error(connection_)) display_.clear();
    }
    ~XvfbServer() {
        if (connection_) xcb_disconnect(connection_);
        server_.terminate();
        server_.waitForFinished(5000);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !display_.isEmpty(); }
    // The value of DISPLAY for clients of this server.
    const QByteArray& display() const { return display_; }
    xcb_connection_t* connection() const { return connection_; }
    int screen() const { return screen_; }
    xcb_window_t root() const {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // The iterator starts at screen 0, so the number xcb_connect filled in is also the number
        // of steps: 0 takes none.
        for (int index = 0; index < screen_; ++index) xcb_screen_next(&screens);
        return screens.data->root;
    }

    // The titles (_NET_WM_NAME) of the top-level windows that are mapped now.
    std::vector<std::string> viewableWindowTitles() const {
        std::vector<std::string> titles;
        const xcb_atom_t name = atom("_NET_WM_NAME");
        const xcb_atom_t text = atom("UTF8_STRING");
        const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root()), nullptr));
        if (!tree) return titles;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
            const auto attributes = own(xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[index]), nullptr));
            // The reply is null when a window was destroyed after the tree was read; such a window
            // is skipped.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            // The length counts units of four bytes, so up to 4,096 bytes of title are read. A
            // mapped window without the property still gets a reply, with length 0, and adds an
            // empty title, so the size of the result counts windows.
            const auto title = own(xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, children[index], name, text, 0, 1024), nullptr));
            if (!title) continue;
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(title.get()));
            titles.emplace_back(bytes, static_cast<std::size_t>(xcb_get_property_value_length(title.get())));
        }
        return titles;
    }

    xcb_atom_t atom(const std::string& name) const {
        const auto reply = own(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

private:
    // xcb allocates replies with malloc, so they are released with free and not with delete.
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;
    template <typename T>
    static Reply<T> own(T* reply) {
        return Reply<T>(reply, &std::free);
    }

    QProcess server_;
    QByteArray display_;
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
};

}  // namespace kelvo::testing

/*
 * Talks to the X11 window manager through the xcb connection Qt already holds, using EWMH
 * properties on the window and on the root. declare_toolbar writes the window-type property.
 * frame_margins reads the frame-extents property; for a hidden window it first clears that
 * property, asks the window manager for fresh extents, and polls until they appear or the bound
 * passes. The helpers intern atoms, read 32-bit property values and find a window's root, and each
 * frees its xcb reply.
 */
#include "window_kind_p.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace tk::detail {

namespace {

// How long the window manager may take to say how it would frame a window, and how often it is looked for.
constexpr auto kFrameAnswerBound = std::chrono::milliseconds(1000);
// 1000 ms polled every 5 ms gives about 200 reads at most; the calling thread sleeps between them
// and handles no events.
constexpr auto kFrameAnswerPoll = std::chrono::milliseconds(5);

xcb_connection_t* x11_connection() {
    // Null when the application does not run on X11, and both public functions then do nothing.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11_atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit values of a window's property; empty when the window has none of that type.
std::vector<std::uint32_t> property_values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                           xcb_atom_t type) {
    // The length asked for counts 32-bit units, so at most 1024 values are read and a longer
    // property is cut there.
    constexpr std::uint32_t kMostValues = 1024;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, kMostValues), nullptr);
    std::vector<std::uint32_t> values;
    // A property of another type or element size reads as empty, so 8- or 16-bit data is never
    // taken as 32-bit values.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, hence the division by 4.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_window_t root_of(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return root;
}

bool window_manager_supports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t feature) {
    const std::vector<std::uint32_t> supported =
        property_values(c, root, x11_atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

}  // namespace

void declare_toolbar(QWidget* window) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // Toolbar comes first and normal second: the window manager takes the first type it knows, so
    // one that knows no toolbar still treats the window as normal.
    const xcb_atom_t kinds[] = {x11_atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"), x11_atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), x11_atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 2, kinds);
    xcb_flush(c);
}

QMargins frame_margins(QWidget* window) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return {};
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t extents = x11_atom(c, "_NET_FRAME_EXTENTS");
    // Left, right, top, bottom: written when the window is framed, or when the window manager is asked.
    const auto read = [&](QMargins* margins) {
        const std::vector<std::uint32_t> v = property_values(c, id, extents, XCB_ATOM_CARDINAL);
        // Anything but exactly four values counts as no answer yet.
        if (v.size() != 4)
            return false;
        *margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        return true;
    };
    QMargins margins;
    if (window->isVisible())
        return read(&margins) ? margins : QMargins();
    // A window the window manager let go of keeps the empty frame it was last told of.
    xcb_delete_property(c, id, extents);
    const xcb_window_t root = root_of(c, id);
    const xcb_atom_t request = x11_atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // Without _NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED no answer would come, so the wait is
    // skipped and no margins are returned.
    if (root == XCB_WINDOW_NONE || !window_manager_supports(c, root, request))
        return {};
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = id;
    ask.type = request;
    // The request goes to the root with the substructure masks, which is how EWMH client messages
    // reach the window manager.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerBound;
    // The old property was deleted above, so only a value written after the request ends this
    // loop.
    while (!read(&margins)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(kFrameAnswerPoll);
    }
    return margins;
}

}  // namespace tk::detail

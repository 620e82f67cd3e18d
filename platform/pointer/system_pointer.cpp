// The pointer on X11 through the toolkit's own xcb connection: a warp, and an active pointer grab whose
// confine-to window is the target, so the server itself keeps the pointer inside it.
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "pointer.h"

namespace pointer {

namespace {

xcb_connection_t* x11_connection() {
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

class SystemPointer final : public Pointer {
public:
    ~SystemPointer() override { release(); }

    void put_cursor(QWidget* window, int x, int y) override {
        if (window)
            QCursor::setPos(window->mapToGlobal(QPoint(x, y)));
    }

    bool confine(QWidget* window) override {
        release();
        xcb_connection_t* c = x11_connection();
        if (!c || !window || !window->isVisible())
            return false;
        // The server confines to windows, not to parts of one. Giving the picture a native window of its own
        // would make its ancestors native too, and then the overlay panels that are their siblings could no
        // longer be drawn over them; so an input-only window of ours marks the picture's rectangle instead.
        QWidget* top = window->window();
        const auto top_id = xcb_window_t(top->winId());
        const QPoint at = window->mapTo(top, QPoint(0, 0));
        area_ = xcb_generate_id(c);
        // It selects no events, so whatever happens over it reaches the program's window beneath.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, area_, top_id, std::int16_t(at.x()), std::int16_t(at.y()),
                          std::uint16_t(std::max(1, window->width())), std::uint16_t(std::max(1, window->height())),
                          0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c, area_);
        constexpr std::uint16_t kEvents =
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        // owner_events: the program's windows still get their own events the usual way.
        const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(
            c, 1, top_id, kEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, area_, XCB_NONE, XCB_CURRENT_TIME);
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(c, cookie, nullptr);
        grabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (!grabbed_)
            drop_area(c);
        return grabbed_;
    }

    void release() override {
        if (!grabbed_)
            return;
        grabbed_ = false;
        if (xcb_connection_t* c = x11_connection()) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            drop_area(c);
        }
    }

    bool confined() const override { return grabbed_; }

private:
    void drop_area(xcb_connection_t* c) {
        if (area_ != XCB_NONE)
            xcb_destroy_window(c, area_);
        area_ = XCB_NONE;
        xcb_flush(c);
    }

    bool grabbed_ = false;
    xcb_window_t area_ = XCB_NONE;
};

}  // namespace

std::unique_ptr<Pointer> make_system_pointer() { return std::make_unique<SystemPointer>(); }

}  // namespace pointer

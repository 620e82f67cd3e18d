// The pointer on X11 through the toolkit's own xcb connection: a warp, and an active pointer grab whose
// confine-to window is the target, so the server itself keeps the pointer inside it.
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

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
        // A native window of its own: the server confines to windows, not to parts of one.
        const auto id = xcb_window_t(window->winId());
        constexpr std::uint16_t kEvents =
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        // owner_events: the program's windows still get their own events the usual way.
        const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(
            c, 1, id, kEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, id, XCB_NONE, XCB_CURRENT_TIME);
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(c, cookie, nullptr);
        grabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        return grabbed_;
    }

    void release() override {
        if (!grabbed_)
            return;
        grabbed_ = false;
        if (xcb_connection_t* c = x11_connection()) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            xcb_flush(c);
        }
    }

    bool confined() const override { return grabbed_; }

private:
    bool grabbed_ = false;
};

}  // namespace

std::unique_ptr<Pointer> make_system_pointer() { return std::make_unique<SystemPointer>(); }

}  // namespace pointer

// The mouse pointer: moving it to a point of a window, and confining it to a window's rectangle.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>

class QWidget;

namespace pointer {

class Pointer {
public:
    virtual ~Pointer() = default;
    // Moves the pointer to (x, y) pixels right of and below the top-left corner of `window` on the screen.
    virtual void put_cursor(QWidget* window, int x, int y) = 0;
    // Confines the pointer to `window`'s rectangle on the screen until release(). Returns false when the
    // display server offers no confinement; the window then keeps the pointer inside by its own handling.
    virtual bool confine(QWidget* window) = 0;
    // Ends a confinement; safe to call when there is none.
    virtual void release() = 0;
    virtual bool confined() const = 0;
};

// X11: a pointer grab confined to the window; elsewhere (offscreen, Wayland) a warp only.
std::unique_ptr<Pointer> make_system_pointer();

// Records the calls; confinement succeeds when `server_confines` is set.
class FakePointer : public Pointer {
public:
    void put_cursor(QWidget*, int x, int y) override { warps.push_back({x, y}); }
    bool confine(QWidget*) override {
        ++confines;
        confined_ = server_confines;
        return server_confines;
    }
    void release() override {
        ++releases;
        confined_ = false;
    }
    bool confined() const override { return confined_; }

    bool server_confines = false;
    std::vector<QPoint> warps;
    int confines = 0, releases = 0;

private:
    bool confined_ = false;
};

}  // namespace pointer

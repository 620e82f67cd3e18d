// Video capture: the driver list, capture windows and the capture messages the program sends them, plus
// the process-private clipboard that a grabbed frame is copied to.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class QWidget;

namespace capture {

// Capture windows live in a handle table; 0 is never a window.
using Hwnd = std::uint32_t;

// Capture messages, by the numbers the program sends.
enum Message : unsigned {
    WM_CLOSE = 16,
    WM_CAP_DRIVER_CONNECT = 1034,
    WM_CAP_DRIVER_DISCONNECT = 1035,
    WM_CAP_EDIT_COPY = 1054,
    WM_CAP_DLG_VIDEOFORMAT = 1065,
    WM_CAP_DLG_VIDEOSOURCE = 1066,
    WM_CAP_DLG_VIDEODISPLAY = 1067,
    WM_CAP_SET_PREVIEW = 1074,
    WM_CAP_SET_PREVIEWRATE = 1076,
    WM_CAP_GET_STATUS = 1078,
    WM_CAP_GRAB_FRAME = 1084,
};

constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr int GWL_STYLE = -16;

// The status record WM_CAP_GET_STATUS fills (76 bytes); the program reads the first two fields.
struct CapStatus {
    std::uint32_t uiImageWidth = 0;
    std::uint32_t uiImageHeight = 0;
    std::uint8_t rest[68] = {};
};
static_assert(sizeof(CapStatus) == 76);

// Process-private clipboard in bitmap format; never the desktop clipboard.
class Clipboard {
public:
    void set_bitmap(const QImage& picture);
    void clear();
    bool has_bitmap() const;
    QImage bitmap() const;  // a null image when empty

private:
    mutable std::mutex mutex_;
    QImage picture_;
};

// The capture functions and messages, as the program calls them. Every call returns at once except the
// driver dialogs, which are modal and return when the user closes them.
class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;

    // capGetDriverDescription: true and the device's name and version for indices 0-9 that hold a
    // device (numbered without gaps: cameras first, then the built-in test pattern), false otherwise.
    virtual bool capGetDriverDescription(int index, std::string* name, std::string* version) = 0;

    // capCreateCaptureWindow: a new capture window (not connected), or 0.
    virtual Hwnd capCreateCaptureWindow(const std::string& name, std::uint32_t style, int x, int y, int width,
                                        int height, QWidget* parent, int id) = 0;

    // SendMessage to a capture window. A message to 0 or to an unknown handle returns 0.
    //  CONNECT(wparam = driver index): non-zero when the device started delivering frames.
    //  DISCONNECT: stops the device. GRAB_FRAME: takes a frame newer than the call (bounded wait), non-zero
    //  on success. EDIT_COPY: copies the last grabbed frame to the clipboard, non-zero on success; on
    //  failure the clipboard is emptied. GET_STATUS(wparam = sizeof(CapStatus), lparam = CapStatus*):
    //  fills the image size, non-zero on success (the record is left untouched on failure).
    //  SET_PREVIEW, SET_PREVIEWRATE: accepted. DLG_*: the device's modal dialogs. WM_CLOSE: destroys the
    //  window (its handle becomes unknown).
    virtual std::intptr_t SendMessage(Hwnd window, unsigned message, std::intptr_t wparam,
                                      std::intptr_t lparam) = 0;

    virtual std::int32_t GetWindowLong(Hwnd window, int index) = 0;
    virtual std::int32_t SetWindowLong(Hwnd window, int index, std::int32_t value) = 0;
};

}  // namespace capture

/*
 * Simulates capture windows in a map keyed by handle, each holding its style, connection flag and
 * last grabbed frame. SendMessage records every call, then dispatches; grabs go through grab(),
 * which checks the scripted failure switches, and EDIT_COPY moves the window's grabbed frame into
 * the shared clipboard. A successful connect clears the disappearance flag, so disappear() lasts
 * only until then. The Format dialog is answered from config_.format_answer and rewrites
 * config_.width and height, which later frames and GET_STATUS report.
 */
#include "platform/capture/fake_capture.h"

namespace capture {

FakeCaptureSystem::FakeCaptureSystem(Clipboard& clipboard, FakeCaptureConfig config)
    : clipboard_(clipboard), config_(std::move(config)) {}

bool FakeCaptureSystem::is_connected(Hwnd window) const {
    const auto it = windows_.find(window);
    return it != windows_.end() && it->second.connected;
}

bool FakeCaptureSystem::capGetDriverDescription(int index, std::string* name, std::string* version) {
    // With the default single driver only index 0 succeeds; index 1 already returns false.
    if (index < 0 || index >= static_cast<int>(config_.drivers.size())) return false;
    if (name) *name = config_.drivers[index];
    if (version) *version = "fake";
    return true;
}

Hwnd FakeCaptureSystem::capCreateCaptureWindow(const std::string&, std::uint32_t style, int, int, int, int, QWidget*,
                                               int) {
    // Handles start at 1 and only grow, so 0 keeps meaning failure and a closed window's handle is
    // never handed out again.
    if (config_.fail_window_creation) return 0;
    const Hwnd handle = next_handle_++;
    windows_[handle].style = style;
    return handle;
}

std::intptr_t FakeCaptureSystem::SendMessage(Hwnd handle, unsigned message, std::intptr_t wparam,
                                             std::intptr_t lparam) {
    // Recorded before the handle lookup, so tests also see messages sent to 0 or to closed
    // windows.
    messages_.push_back({handle, message, wparam});
    const auto it = windows_.find(handle);
    if (it == windows_.end()) return 0;
    Window& window = it->second;
    switch (message) {
    case WM_CAP_DRIVER_CONNECT:
        // The old frame is dropped whatever the outcome, so EDIT_COPY after a reconnect fails
        // until a new grab succeeds.
        window.grabbed = QImage();
        window.connected = !config_.refuse_connect && wparam >= 0 &&
                           wparam < static_cast<std::intptr_t>(config_.drivers.size());
        if (window.connected) gone_ = false;
        return window.connected ? 1 : 0;
    case WM_CAP_DRIVER_DISCONNECT: {
        const bool was = window.connected;
        window.connected = false;
        window.grabbed = QImage();
        return was ? 1 : 0;
    }
    case WM_CAP_GRAB_FRAME: return grab(window);
    case WM_CAP_EDIT_COPY:
        if (window.grabbed.isNull()) {
            clipboard_.clear();
            return 0;
        }
        clipboard_.set_bitmap(window.grabbed);
        return 1;
    case WM_CAP_GET_STATUS: {
        // A vanished device fails this even though the window still counts as connected; wparam
        // must be at least sizeof(CapStatus), 76.
        if (!window.connected || gone_ || lparam == 0 || wparam < static_cast<std::intptr_t>(sizeof(CapStatus))) {
            return 0;
        }
        auto* status = reinterpret_cast<CapStatus*>(lparam);
        status->uiImageWidth = static_cast<std::uint32_t>(config_.width);
        status->uiImageHeight = static_cast<std::uint32_t>(config_.height);
        return 1;
    }
    case WM_CAP_SET_PREVIEW:
    case WM_CAP_SET_PREVIEWRATE: return 1;
    case WM_CAP_DLG_VIDEOFORMAT: {
        if (!window.connected) return 0;
        const int answer = config_.format_answer;
        // A cancelled answer (-1) or an index past the list leaves the size alone but still
        // returns 1, like a dialog the user closed.
        if (answer >= 0 && answer < static_cast<int>(config_.format_sizes.size())) {
            config_.width = config_.format_sizes[answer].first;
            config_.height = config_.format_sizes[answer].second;
        }
        return 1;
    }
    case WM_CAP_DLG_VIDEOSOURCE: return window.connected ? 1 : 0;
    case WM_CAP_DLG_VIDEODISPLAY: return 0;
    // Erasing invalidates both `it` and `window`, so nothing may touch them after this.
    case WM_CLOSE: windows_.erase(it); return 1;
    default: return 0;
    }
}

std::intptr_t FakeCaptureSystem::grab(Window& window) {
    // Cleared first so that every failed grab leaves nothing for EDIT_COPY to copy.
    window.grabbed = QImage();
    if (!window.connected || gone_ || fail_always_) return 0;
    // fail_always_ and a vanished device are checked before this, so they do not use up the
    // scripted count.
    if (fail_next_ > 0) {
        --fail_next_;
        return 0;
    }
    // Counted before the frame is made, so the first grab paints with count 1.
    ++frames_grabbed_;
    window.grabbed = synthetic_frame();
    return 1;
}

// A flat grey that changes with every grab, so a test can tell two frames apart.
QImage FakeCaptureSystem::synthetic_frame() const {
    QImage frame(config_.width, config_.height, QImage::Format_RGB32);
    // Grab 1 gives level 37 and colour (37, 218, 11); grab 7 gives 259 % 256 = 3. Since 37 is odd,
    // the level repeats only every 256 grabs.
    const int level = (frames_grabbed_ * 37) % 256;
    frame.fill(qRgb(level, 255 - level, (frames_grabbed_ * 11) % 256));
    return frame;
}

std::int32_t FakeCaptureSystem::GetWindowLong(Hwnd handle, int index) {
    const auto it = windows_.find(handle);
    // Only the style is kept; any other index reads and writes as 0.
    if (it == windows_.end() || index != GWL_STYLE) return 0;
    return static_cast<std::int32_t>(it->second.style);
}

std::int32_t FakeCaptureSystem::SetWindowLong(Hwnd handle, int index, std::int32_t value) {
    const auto it = windows_.find(handle);
    if (it == windows_.end() || index != GWL_STYLE) return 0;
    // Returns the old style, as the platform call does.
    const auto previous = static_cast<std::int32_t>(it->second.style);
    it->second.style = static_cast<std::uint32_t>(value);
    return previous;
}

}  // namespace capture

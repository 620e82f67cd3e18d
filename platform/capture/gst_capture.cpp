/*
 * Implements the capture interface over GStreamer: a driver list rebuilt from the device monitor
 * (v4l2 cameras, at most nine) followed by the test pattern, and a handle table of windows, each
 * owning at most one Pipeline. Connecting copies a driver into the window and starts a pipeline
 * from a SourceSpec; grab, status and the clipboard copy read that pipeline. The Format and Source
 * dialogs edit the spec and rebuild the pipeline through restart, falling back to the previous
 * spec. Windows are held by shared_ptr so a dialog running its own event loop can outlive a
 * WM_CLOSE of its window.
 */
#include "platform/capture/gst_capture.h"

#include "platform/capture/pipeline.h"
#include "platform/capture/v4l2_controls.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace capture {

namespace {

// Ten indices match the 0-9 the program asks for; cameras are probed with a limit of nine so the
// test pattern still fits as the last entry.
constexpr int kMaxDrivers = 10;
// A grab waits at most this long for a frame newer than the call (several frame periods at 30 fps).
constexpr std::chrono::milliseconds kGrabWait{300};
constexpr const char* kTestPatternName = "Test Pattern";
constexpr const char* kTestPatternVersion = "videotestsrc";
constexpr const char* kCameraVersion = "v4l2";

// Entries of the test pattern's Source dialog; connect starts every test-pattern window on the
// first one.
struct Pattern {
    const char* label;
    const char* nick;  // videotestsrc's pattern
    int speed;         // pixels per frame: a scrolling pattern shows that the preview is live
};
constexpr Pattern kPatterns[] = {
    {"Colour bars", "smpte", 4},
    {"Moving ball", "ball", 0},
    {"Snow", "snow", 0},
};

// gst_init must run once per process before any other GStreamer call, and several capture systems
// may be created.
void init_gstreamer_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        // Quiet unless someone asked for GStreamer's log.
        if (!std::getenv("GST_DEBUG")) gst_debug_set_default_threshold(GST_LEVEL_NONE);
    });
}

// Copied into a window on connect, so a later refresh of the driver list does not change windows
// already connected.
struct Driver {
    std::string name;
    std::string version;
    DeviceRef device;  // null: the test pattern
    std::vector<FrameSize> sizes;
};

// Distinct raw sizes from the device's caps, smallest area first: caps listing 640x480, 320x240
// and 640x480 again give {320x240, 640x480}. Compressed formats and structures whose width or
// height is a range rather than a fixed int are skipped; no caps gives an empty list.
std::vector<FrameSize> raw_sizes(GstDevice* device) {
    std::vector<FrameSize> sizes;
    GstCaps* caps = gst_device_get_caps(device);
    if (!caps) return sizes;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        int width = 0;
        int height = 0;
        if (gst_structure_has_name(s, "video/x-raw") && gst_structure_get_int(s, "width", &width) &&
            gst_structure_get_int(s, "height", &height)) {
            const FrameSize size{width, height};
            if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
        }
    }
    gst_caps_unref(caps);
    std::sort(sizes.begin(), sizes.end(), [](FrameSize a, FrameSize b) {
        return a.width * a.height < b.width * b.height;
    });
    return sizes;
}

// Creates the element only to see which factory made it; ref_sink then unref disposes of the
// floating element.
bool is_v4l2_camera(GstDevice* device) {
    GstElement* element = gst_device_create_element(device, nullptr);
    if (!element) return false;
    GstElementFactory* factory = gst_element_get_factory(element);
    const bool v4l2 = factory && g_strcmp0(GST_OBJECT_NAME(factory), "v4l2src") == 0;
    gst_object_unref(gst_object_ref_sink(element));
    return v4l2;
}

// Devices past the limit are still walked but not kept; each kept device takes its own reference
// because g_list_free_full drops the list's references at the end.
std::vector<Driver> probe_cameras(int limit) {
    std::vector<Driver> cameras;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        if (static_cast<int>(cameras.size()) < limit && is_v4l2_camera(device)) {
            gchar* name = gst_device_get_display_name(device);
            cameras.push_back({name ? name : "Camera", kCameraVersion, adopt_device(GST_DEVICE(gst_object_ref(device))),
                               raw_sizes(device)});
            g_free(name);
        }
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return cameras;
}

// The size a camera starts at: the program's customary 320x240 when offered, else the smallest at least as
// wide, else the device's own choice.
FrameSize initial_camera_size(const std::vector<FrameSize>& sizes) {
    for (const auto& size : sizes) {
        if (size == kTestPatternDefaultSize) return size;
    }
    for (const auto& size : sizes) {
        if (size.width >= kTestPatternDefaultSize.width) return size;
    }
    return {};
}

std::string size_text(FrameSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// State of one capture window; `driver` and `spec` are replaced on each connect.
struct Window {
    std::string name;
    std::uint32_t style = 0;
    QWidget* parent = nullptr;
    int id = 0;
    bool connected = false;
    Driver driver;
    SourceSpec spec;
    std::size_t pattern = 0;
    std::unique_ptr<Pipeline> pipeline;
    QImage grabbed;  // the frame the last grab took; null after a failed grab
    std::intptr_t preview_rate = 0;
    bool preview = false;
};

class GstCaptureSystem : public CaptureSystem {
public:
    GstCaptureSystem(Clipboard& clipboard, GstCaptureOptions options)
        : clipboard_(clipboard), options_(std::move(options)) {
        // The per-system arm flag starts set only for the running-error fault; it is used when no
        // external trigger is given.
        init_gstreamer_once();
        fault_armed_ = options_.fault == PipelineFault::error_while_running;
        refresh_drivers();
    }

    bool capGetDriverDescription(int index, std::string* name, std::string* version) override {
        // The program asks 0 to 9 in order; a fresh list at 0 sees cameras plugged in since the last look.
        if (index == 0) refresh_drivers();
        if (index < 0 || index >= static_cast<int>(drivers_.size())) return false;
        if (name) *name = drivers_[index].name;
        if (version) *version = drivers_[index].version;
        return true;
    }

    Hwnd capCreateCaptureWindow(const std::string& name, std::uint32_t style, int, int, int, int, QWidget* parent,
                                int id) override {
        // Creation cannot fail here; handles grow from 1 and are never reused.
        auto window = std::make_shared<Window>();
        window->name = name;
        window->style = style;
        window->parent = parent;
        window->id = id;
        const Hwnd handle = next_handle_++;
        windows_[handle] = std::move(window);
        return handle;
    }

    std::intptr_t SendMessage(Hwnd handle, unsigned message, std::intptr_t wparam, std::intptr_t lparam) override {
        // Held by value: a dialog's event loop may close the window while it is open.
        std::shared_ptr<Window> window = find(handle);
        if (!window) return 0;
        switch (message) {
        case WM_CAP_DRIVER_CONNECT: return connect(*window, wparam);
        case WM_CAP_DRIVER_DISCONNECT: return disconnect(*window);
        case WM_CAP_GRAB_FRAME: return grab(*window);
        case WM_CAP_EDIT_COPY: return copy(*window);
        case WM_CAP_GET_STATUS: return status(*window, wparam, lparam);
        case WM_CAP_SET_PREVIEW: window->preview = wparam != 0; return 1;
        case WM_CAP_SET_PREVIEWRATE: window->preview_rate = wparam; return 1;
        case WM_CAP_DLG_VIDEOFORMAT: return format_dialog(handle, window);
        case WM_CAP_DLG_VIDEOSOURCE: return source_dialog(handle, window);
        case WM_CAP_DLG_VIDEODISPLAY: return 0;  // not offered
        // Erasing drops the table's reference; the copy held above keeps the Window alive until
        // this call returns.
        case WM_CLOSE: windows_.erase(handle); return 1;
        default: return 0;
        }
    }

    std::int32_t GetWindowLong(Hwnd handle, int index) override {
        auto window = find(handle);
        if (!window || index != GWL_STYLE) return 0;
        return static_cast<std::int32_t>(window->style);
    }

    std::int32_t SetWindowLong(Hwnd handle, int index, std::int32_t value) override {
        auto window = find(handle);
        if (!window || index != GWL_STYLE) return 0;
        const auto previous = static_cast<std::int32_t>(window->style);
        window->style = static_cast<std::uint32_t>(value);
        return previous;
    }

private:
    // Returns a copy of the shared pointer, so callers keep the Window alive across dialogs.
    std::shared_ptr<Window> find(Hwnd handle) const {
        const auto it = windows_.find(handle);
        return it == windows_.end() ? nullptr : it->second;
    }

    void refresh_drivers() {
        // Cameras are capped at kMaxDrivers - 1 so the test pattern is appended at index 9 at
        // most.
        drivers_ = options_.probe_cameras ? probe_cameras(kMaxDrivers - 1) : std::vector<Driver>{};
        drivers_.push_back({kTestPatternName, kTestPatternVersion, nullptr,
                            {std::begin(kTestPatternSizes), std::end(kTestPatternSizes)}});
    }

    // Only the test pattern's driver has a null device.
    bool is_test_pattern(const Window& window) const { return !window.driver.device; }

    // `pattern` must index kPatterns; the nick and speed go into the spec for the next
    // Pipeline::start.
    void set_pattern(Window& window, std::size_t pattern) {
        window.pattern = pattern;
        window.spec.pattern = kPatterns[pattern].nick;
        window.spec.pattern_speed = kPatterns[pattern].speed;
    }

    // Stops any running pipeline first, so a connect with a bad index leaves the window
    // disconnected. The spec is rebuilt from scratch, so earlier dialog choices do not carry over.
    // Pipeline::start blocks until the first frame or its timeout.
    std::intptr_t connect(Window& window, std::intptr_t index) {
        stop(window);
        if (index < 0 || index >= static_cast<std::intptr_t>(drivers_.size())) return 0;
        window.driver = drivers_[index];
        window.spec = SourceSpec{};
        window.spec.device = window.driver.device;
        window.spec.unpaced = options_.unpaced;
        window.spec.fault = options_.fault;
        window.spec.fault_after_frames = options_.fault_after_frames;
        // A raw pointer: options_ keeps the trigger's shared_ptr alive, and fault_armed_ lives as
        // long as this system. Both are shared by all windows, so the injected error fires once
        // per system.
        window.spec.fault_armed = options_.fault_trigger ? options_.fault_trigger.get() : &fault_armed_;
        if (is_test_pattern(window)) {
            window.spec.size = kTestPatternDefaultSize;
            set_pattern(window, 0);
        } else {
            window.spec.size = initial_camera_size(window.driver.sizes);
        }
        window.pipeline = Pipeline::start(window.spec);
        // A null pipeline means the build, the PLAYING change or the first frame failed.
        window.connected = window.pipeline != nullptr;
        return window.connected ? 1 : 0;
    }

    void stop(Window& window) {
        window.pipeline.reset();
        window.grabbed = QImage();
        window.connected = false;
    }

    std::intptr_t disconnect(Window& window) {
        const bool was_connected = window.connected;
        stop(window);
        return was_connected ? 1 : 0;
    }

    // A grab waits up to kGrabWait for a frame newer than the call; any failure clears the frame
    // so EDIT_COPY then fails.
    std::intptr_t grab(Window& window) {
        QImage frame;
        if (!window.pipeline || !window.pipeline->grab_newer(kGrabWait, &frame)) {
            window.grabbed = QImage();
            return 0;
        }
        window.grabbed = std::move(frame);
        return 1;
    }

    std::intptr_t copy(Window& window) {
        if (window.grabbed.isNull()) {
            clipboard_.clear();
            return 0;
        }
        clipboard_.set_bitmap(window.grabbed);
        return 1;
    }

    // Reports the negotiated size from the latest sample's caps, so it fails until a frame has
    // arrived and once the pipeline has failed.
    std::intptr_t status(Window& window, std::intptr_t size, std::intptr_t record) {
        if (record == 0 || size < static_cast<std::intptr_t>(sizeof(CapStatus))) return 0;
        if (!window.pipeline || window.pipeline->failed()) return 0;
        const FrameSize negotiated = window.pipeline->size();
        if (negotiated.width <= 0 || negotiated.height <= 0) return 0;
        auto* out = reinterpret_cast<CapStatus*>(record);
        out->uiImageWidth = static_cast<std::uint32_t>(negotiated.width);
        out->uiImageHeight = static_cast<std::uint32_t>(negotiated.height);
        return 1;
    }

    // The Qt presenter is made only when the first dialog opens, so windows that never show one
    // never need it.
    DialogPresenter& presenter() {
        if (!options_.presenter) options_.presenter = make_qt_dialog_presenter();
        return *options_.presenter;
    }

    // A settings change stops the pipeline and builds it anew; when the device refuses the new settings the
    // old ones are restored.
    void restart(Window& window, const SourceSpec& previous) {
        // If the new spec is refused, the previous one is restarted; if that fails too, the window
        // ends disconnected. For example, a choice of 640x480 that the device refuses falls back
        // to the size it had.
        stop(window);
        window.pipeline = Pipeline::start(window.spec);
        if (!window.pipeline) {
            window.spec = previous;
            window.pipeline = Pipeline::start(window.spec);
        }
        window.connected = window.pipeline != nullptr;
    }

    // Compares pointers: after WM_CLOSE the handle is gone from the table, so find returns null
    // and no longer matches.
    bool still_open(Hwnd handle, const std::shared_ptr<Window>& window) const { return find(handle) == window; }

    // `current` stays -1 when the negotiated size is not in the list, such as when the camera
    // picked its own size.
    std::intptr_t format_dialog(Hwnd handle, const std::shared_ptr<Window>& window) {
        if (!window->connected) return 0;
        const auto& sizes = window->driver.sizes;
        if (sizes.empty()) return 0;
        std::vector<std::string> options;
        int current = -1;
        const FrameSize now = window->pipeline ? window->pipeline->size() : window->spec.size;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            options.push_back(size_text(sizes[i]));
            if (sizes[i] == now) current = static_cast<int>(i);
        }
        const int chosen = presenter().choose(window->parent, "Video Format", options, current);
        if (!still_open(handle, window)) return 0;
        // Picking the entry already in use does nothing, so no restart happens.
        if (chosen >= 0 && chosen < static_cast<int>(sizes.size()) && chosen != current) {
            const SourceSpec previous = window->spec;
            window->spec.size = sizes[chosen];
            restart(*window, previous);
        }
        return 1;
    }

    std::intptr_t source_dialog(Hwnd handle, const std::shared_ptr<Window>& window) {
        if (!window->connected) return 0;
        if (is_test_pattern(*window)) {
            std::vector<std::string> options;
            for (const auto& pattern : kPatterns) options.emplace_back(pattern.label);
            const int current = static_cast<int>(window->pattern);
            const int chosen = presenter().choose(window->parent, "Video Source", options, current);
            if (!still_open(handle, window)) return 0;
            if (chosen >= 0 && chosen < static_cast<int>(std::size(kPatterns)) && chosen != current) {
                const SourceSpec previous = window->spec;
                set_pattern(*window, static_cast<std::size_t>(chosen));
                restart(*window, previous);
                // restart put the previous spec back when the new pattern was refused, so the
                // index is set back to match it.
                if (window->spec.pattern != kPatterns[chosen].nick) window->pattern = static_cast<std::size_t>(current);
            }
            return 1;
        }
        // Cameras expose their v4l2 controls through the source's device path; the new values are
        // applied only when the editor is confirmed.
        const std::string path = window->pipeline ? window->pipeline->device_path() : std::string();
        std::vector<DeviceControl> controls = query_v4l2_controls(path);
        if (controls.empty()) return 0;
        if (presenter().edit_controls(window->parent, "Video Source", controls)) apply_v4l2_controls(path, controls);
        return 1;
    }

    Clipboard& clipboard_;
    GstCaptureOptions options_;
    // Atomic because the streaming thread clears it through the spec's pointer.
    std::atomic<bool> fault_armed_{false};
    std::vector<Driver> drivers_;
    std::map<Hwnd, std::shared_ptr<Window>> windows_;
    Hwnd next_handle_ = 1;
};

}  // namespace

std::unique_ptr<CaptureSystem> make_gstreamer_capture(Clipboard& clipboard, GstCaptureOptions options) {
    return std::make_unique<GstCaptureSystem>(clipboard, std::move(options));
}

}  // namespace capture

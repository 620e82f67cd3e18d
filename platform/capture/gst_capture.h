// The capture system over GStreamer: cameras found by the device monitor, then the built-in test pattern.
#pragma once

#include "platform/capture/capture.h"
#include "platform/capture/dialog_presenter.h"

#include <atomic>
#include <memory>

namespace capture {

// A way to make the real pipeline fail, for tests.
enum class PipelineFault {
    none,
    missing_element,    // the source element does not exist: connect is refused
    error_while_running,  // the source posts an error after `fault_after_frames` frames, once per system
};

struct GstCaptureOptions {
    // Probe the cameras with the device monitor; off leaves only the test pattern (hermetic tests).
    bool probe_cameras = true;
    // Test pattern as fast as it can be made (not live, appsink unsynchronised): measures the cost per frame.
    // It keeps a core busy, so it is for benchmarks only.
    bool unpaced = false;
    PipelineFault fault = PipelineFault::none;
    int fault_after_frames = 5;
    // Arms the injected error; null: armed from the start. A test that sets it only after it has seen a frame
    // knows the error cannot strike before the first frame, however slowly the program starts.
    std::shared_ptr<std::atomic<bool>> fault_trigger;
    // Shows the driver dialogs; the modal Qt dialogs when empty.
    std::shared_ptr<DialogPresenter> presenter;
};

// Sizes the test pattern offers; the second is the default.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};
inline constexpr FrameSize kTestPatternSizes[] = {{160, 120}, {320, 240}, {640, 480}};
inline constexpr FrameSize kTestPatternDefaultSize = kTestPatternSizes[1];

// Called from the user-interface thread only; GStreamer's streaming threads never touch the handle table.
// The clipboard must outlive the capture system.
std::unique_ptr<CaptureSystem> make_gstreamer_capture(Clipboard& clipboard, GstCaptureOptions options = {});

}  // namespace capture

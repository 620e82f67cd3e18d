// One running capture pipeline: source ! size caps ! videoconvert ! BGRx ! appsink. The streaming thread
// only swaps the newest sample into a guarded slot; the user-interface thread copies it out on a grab.
#pragma once

#include "platform/capture/gst_capture.h"

#include <gst/gst.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace capture {

using DeviceRef = std::shared_ptr<GstDevice>;
DeviceRef adopt_device(GstDevice* device);  // takes over the caller's reference

// What to build; a null device means the test pattern.
struct SourceSpec {
    DeviceRef device;
    FrameSize size;            // {0, 0}: the device's own choice
    std::string pattern = "smpte";
    int pattern_speed = 0;     // pixels per frame the pattern scrolls by
    bool unpaced = false;
    PipelineFault fault = PipelineFault::none;
    int fault_after_frames = 0;
    std::atomic<bool>* fault_armed = nullptr;  // the injected error fires once while this is true
};

class Pipeline {
public:
    // Builds and starts the pipeline and waits (bounded) for its first frame; null when it cannot start.
    static std::unique_ptr<Pipeline> start(const SourceSpec& spec);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Copies a frame delivered after this call into `picture`; false on timeout, error or end of stream.
    bool grab_newer(std::chrono::milliseconds wait, QImage* picture);
    bool failed() const;
    FrameSize size() const;  // as negotiated
    std::string device_path() const;  // the camera's node, empty for the test pattern

private:
    Pipeline() = default;
    bool build(const SourceSpec& spec);
    bool wait_first_frame(std::chrono::milliseconds wait);

    static GstFlowReturn on_new_sample(GstElement* sink, gpointer self);
    static GstBusSyncReply on_bus_message(GstBus* bus, GstMessage* message, gpointer self);

    GstElement* pipeline_ = nullptr;
    GstElement* source_ = nullptr;
    std::string device_path_;
    PipelineFault fault_ = PipelineFault::none;
    int fault_after_frames_ = 0;
    std::atomic<bool>* fault_armed_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable frame_arrived_;
    GstSample* latest_ = nullptr;  // guarded by mutex_
    std::uint64_t frames_ = 0;     // guarded by mutex_
    bool failed_ = false;          // guarded by mutex_
};

}  // namespace capture

/*
 * Builds and runs one GStreamer pipeline: a source (camera element or videotestsrc), a caps filter
 * for the chosen size, videoconvert, a BGRx filter and an appsink. The streaming thread passes
 * each sample to on_new_sample, which keeps only the newest under mutex_ and wakes waiters. A
 * synchronous bus handler sets failed_ on error or end-of-stream. The UI thread waits on the same
 * condition variable: start waits for the first frame and grab_newer for a frame counted after the
 * call, and both give up on failure. Destruction stops the pipeline before releasing the last
 * sample.
 */
#include "platform/capture/pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>


namespace capture {

namespace {

// A camera may need a while to power up; the test pattern's first frame comes at once.
constexpr std::chrono::milliseconds kFirstFrameWait{3000};
constexpr int kPatternFramesPerSecond = 30;
// RGB32 reads the top byte of each 32-bit pixel as alpha; setting it makes the pixel opaque.
constexpr std::uint32_t kOpaque = 0xff000000u;

// Takes ownership of `caps` and releases it even when the filter cannot be made.
GstElement* make_caps_filter(GstCaps* caps) {
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (filter) g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

}  // namespace

// Adopts the caller's reference; the deleter drops it.
DeviceRef adopt_device(GstDevice* device) {
    return DeviceRef(device, [](GstDevice* d) { if (d) gst_object_unref(d); });
}

// Returns null on any failure; the discarded object's destructor tears down whatever was built.
std::unique_ptr<Pipeline> Pipeline::start(const SourceSpec& spec) {
    std::unique_ptr<Pipeline> pipeline(new Pipeline);
    if (!pipeline->build(spec)) return nullptr;
    if (gst_element_set_state(pipeline->pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return nullptr;
    if (!pipeline->wait_first_frame(kFirstFrameWait)) return nullptr;
    return pipeline;
}

// Each failure only returns false; the destructor cleans up the partly built pipeline.
bool Pipeline::build(const SourceSpec& spec) {
    fault_ = spec.fault;
    fault_after_frames_ = spec.fault_after_frames;
    fault_armed_ = spec.fault_armed;

    pipeline_ = gst_pipeline_new("capture");
    // Sinks the floating reference so the destructor's single unref frees the pipeline.
    gst_object_ref_sink(pipeline_);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // The handler runs on whichever thread posts the message, so failures are seen without polling
    // the bus.
    gst_bus_set_sync_handler(bus, &Pipeline::on_bus_message, this, nullptr);
    gst_object_unref(bus);

    GstCaps* size_caps = gst_caps_new_empty_simple("video/x-raw");
    // A zero size leaves the caps open, so the camera picks its own size.
    if (spec.size.width > 0 && spec.size.height > 0) {
        gst_caps_set_simple(size_caps, "width", G_TYPE_INT, spec.size.width, "height", G_TYPE_INT, spec.size.height,
                            nullptr);
    }
    if (spec.device) {
        source_ = gst_device_create_element(spec.device.get(), nullptr);
        if (source_ && g_object_class_find_property(G_OBJECT_GET_CLASS(source_), "device")) {
            gchar* path = nullptr;
            g_object_get(source_, "device", &path, nullptr);
            if (path) device_path_ = path;
            g_free(path);
        }
    } else {
        // This fault asks for a factory that does not exist, so source_ is null and the build
        // fails.
        const char* factory = spec.fault == PipelineFault::missing_element ? "vp-no-such-source" : "videotestsrc";
        source_ = gst_element_factory_make(factory, nullptr);
        if (source_) {
            gst_util_set_object_arg(G_OBJECT(source_), "pattern", spec.pattern.c_str());
            g_object_set(source_, "is-live", !spec.unpaced, "horizontal-speed", spec.pattern_speed, nullptr);
        }
        // The test pattern is pinned to 30 frames per second; cameras keep their own rate.
        gst_caps_set_simple(size_caps, "framerate", GST_TYPE_FRACTION, kPatternFramesPerSecond, 1, nullptr);
    }
    GstElement* size_filter = make_caps_filter(size_caps);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* format_filter = make_caps_filter(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                                                     nullptr));
    GstElement* sink = gst_element_factory_make("appsink", nullptr);

    // Elements that exist are added even when others are missing, so the bin owns them and frees
    // them with the pipeline.
    GstElement* chain[] = {source_, size_filter, convert, format_filter, sink};
    bool complete = true;
    for (GstElement* element : chain) {
        if (element) {
            gst_bin_add(GST_BIN(pipeline_), element);
        } else {
            complete = false;
        }
    }
    if (!complete) return false;
    if (!gst_element_link_many(source_, size_filter, convert, format_filter, sink, nullptr)) return false;

    // One buffer at most, the oldest dropped: a slow grabber never backs up the device.
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", !spec.unpaced, "enable-last-sample", FALSE,
                 nullptr);
    GstAppSinkCallbacks callbacks{};
    // A captureless lambda converts to the plain function pointer the callbacks table needs.
    callbacks.new_sample = [](GstAppSink* appsink, gpointer self) {
        return Pipeline::on_new_sample(GST_ELEMENT(appsink), self);
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    return true;
}

Pipeline::~Pipeline() {
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);  // joins the streaming thread
        GstBus* bus = gst_element_get_bus(pipeline_);
        // Removes the handler so no later message reaches a destroyed Pipeline.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline_);
    }
    // Freed only after the streaming thread has stopped, so nothing can replace it meanwhile.
    if (latest_) gst_sample_unref(latest_);
}

// Runs on the streaming thread: swaps in the new sample under the lock and unreferences the old
// one outside it.
GstFlowReturn Pipeline::on_new_sample(GstElement* sink, gpointer self) {
    auto* pipeline = static_cast<Pipeline*>(self);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) return GST_FLOW_EOS;
    GstSample* replaced = nullptr;
    std::uint64_t frames = 0;
    {
        std::lock_guard lock(pipeline->mutex_);
        replaced = pipeline->latest_;
        pipeline->latest_ = sample;
        frames = ++pipeline->frames_;
    }
    pipeline->frame_arrived_.notify_all();
    if (replaced) gst_sample_unref(replaced);

    // exchange(false) lets one frame alone post the error; with fault_after_frames 5 the fifth
    // sample fires it and later samples find the flag cleared.
    if (pipeline->fault_ == PipelineFault::error_while_running && pipeline->fault_armed_ &&
        frames >= static_cast<std::uint64_t>(pipeline->fault_after_frames_) && pipeline->fault_armed_->exchange(false)) {
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "device stopped responding");
        gst_element_post_message(pipeline->source_,
                                 gst_message_new_error(GST_OBJECT(pipeline->source_), error, "injected fault"));
        g_error_free(error);
    }
    return GST_FLOW_OK;
}

GstBusSyncReply Pipeline::on_bus_message(GstBus*, GstMessage* message, gpointer self) {
    auto* pipeline = static_cast<Pipeline*>(self);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS) {
        {
            std::lock_guard lock(pipeline->mutex_);
            pipeline->failed_ = true;
        }
        pipeline->frame_arrived_.notify_all();
    }
    // Nobody polls this bus: handle everything here so nothing piles up. A dropped message is ours to release;
    // each one holds its source element, and through it the whole pipeline, its bus and its buffers.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

bool Pipeline::wait_first_frame(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Returns false after the wait runs out with no frame, or once the pipeline has failed, even
    // if a frame came first.
    frame_arrived_.wait_for(lock, wait, [this] { return frames_ > 0 || failed_; });
    return frames_ > 0 && !failed_;
}

bool Pipeline::grab_newer(std::chrono::milliseconds wait, QImage* picture) {
    GstSample* sample = nullptr;
    {
        std::unique_lock lock(mutex_);
        // The counter, not the sample, tells a newer frame: with frames_ at 10 on entry, only
        // frame 11 or later counts.
        const std::uint64_t seen = frames_;
        frame_arrived_.wait_for(lock, wait, [&] { return frames_ > seen || failed_; });
        if (failed_ || frames_ == seen || !latest_) return false;
        // The extra reference lets the conversion run outside the lock without blocking the
        // streaming thread.
        sample = gst_sample_ref(latest_);
    }
    GstVideoInfo info;
    GstVideoFrame frame;
    bool copied = false;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        const int width = GST_VIDEO_FRAME_WIDTH(&frame);
        const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
        // The stride may exceed width * 4, so each row is addressed from it.
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        QImage copy(width, height, QImage::Format_RGB32);
        if (!copy.isNull()) {
            // BGRx in memory is RGB32 apart from the padding byte, which RGB32 wants opaque.
            for (int y = 0; y < height; ++y) {
                const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::size_t>(y) * stride);
                auto* out = reinterpret_cast<std::uint32_t*>(copy.scanLine(y));
                // Each 32-bit BGRx pixel is copied whole, with the padding byte forced to 0xff.
                for (int x = 0; x < width; ++x) out[x] = in[x] | kOpaque;
            }
            *picture = std::move(copy);
            copied = true;
        }
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return copied;
}

bool Pipeline::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

// {0, 0} until a sample has arrived or when its caps cannot be read.
FrameSize Pipeline::size() const {
    std::lock_guard lock(mutex_);
    GstVideoInfo info;
    if (!latest_ || !gst_video_info_from_caps(&info, gst_sample_get_caps(latest_))) return {};
    return {GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
}

// Empty for the test pattern and for sources without a "device" property.
std::string Pipeline::device_path() const { return device_path_; }

}  // namespace capture

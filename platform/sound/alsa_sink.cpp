/*
 * Plays interleaved 16-bit little-endian stereo through ALSA's "default" device. open_alsa sets up
 * a non-blocking stream for one sample rate and wraps it in AlsaSink. The sink's write,
 * pending_frames and drop map directly onto ALSA calls, and its caller does the retrying.
 */
#include "platform/sound/pcm_sink.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>

namespace sound {
namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kLatencyMicroseconds = 100000;  // bounds how late a cut is heard

void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink final : public PcmSink {
public:
    explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaSink() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }

    long write(const std::int16_t* stereo, std::size_t frames, std::chrono::milliseconds timeout) override {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, stereo, frames);
        // In non-blocking mode a full buffer returns -EAGAIN. The sink waits up to the timeout for
        // room, then reports 0 frames so the caller tries again.
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm_, static_cast<int>(timeout.count()));
            return 0;
        }
        if (n < 0) {
            // Underruns and suspends are recovered silently (third argument 1). Only an
            // unrecoverable error is reported as -1, the stream's permanent failure.
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return -1;
            return 0;
        }
        return static_cast<long>(n);
    }

    long pending_frames() override {
        snd_pcm_sframes_t delay = 0;
        // An error or a negative delay counts as played out, so a drain loop never waits on a
        // stream that cannot tell.
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
        return static_cast<long>(delay);
    }

    void drop() override { snd_pcm_drop(pcm_); }

private:
    snd_pcm_t* pcm_;
};

std::unique_ptr<PcmSink> open_alsa(int sample_rate) {
    static std::once_flag silenced;
    // The handler is installed once per process, before the first open, so ALSA prints nothing to
    // stderr.
    std::call_once(silenced, [] { snd_lib_error_set_handler(quiet_alsa_errors); });
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels,
                           static_cast<unsigned>(sample_rate), 1, kLatencyMicroseconds) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaSink>(pcm);
}

}  // namespace

SinkFactory alsa_sink_factory() { return open_alsa; }

}  // namespace sound

// Where decoded sound goes: the sound card (ALSA) or, in tests, a recording fake.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace sound {

// One open stream of interleaved 16-bit stereo frames. Used by the player's worker thread only.
class PcmSink {
public:
    virtual ~PcmSink() = default;

    // Queues up to `frames` frames, waiting at most `timeout` for room. Returns the frames taken (0 when
    // there was no room in time), or -1 when the stream failed for good.
    virtual long write(const std::int16_t* stereo, std::size_t frames, std::chrono::milliseconds timeout) = 0;

    // Frames queued but not yet heard; 0 when played out (or when the stream cannot tell).
    virtual long pending_frames() = 0;

    // Throws away whatever is queued (used to cut a sound).
    virtual void drop() = 0;
};

// Opens a stream for the given rate, or returns null (no device): the player then stays silent.
using SinkFactory = std::function<std::unique_ptr<PcmSink>(int sample_rate)>;

// The "default" ALSA device, opened non-blocking; library error chatter is silenced.
SinkFactory alsa_sink_factory();

}  // namespace sound

// The real sound layer: wave files decoded here and played on one worker thread that a new sound cuts.
#pragma once

#include "platform/sound/pcm_sink.h"
#include "platform/sound/sound.h"
#include "platform/sound/wave.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace sound {

class SoundPlayer final : public Sound {
public:
    // The sink is opened for each sound on the worker thread, so a missing device never blocks the caller.
    explicit SoundPlayer(SinkFactory open_sink = alsa_sink_factory());
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool play_async(const std::string& path) override;
    bool play_to_end(const std::string& path, std::chrono::milliseconds bound) override;
    void beep() override;
    std::uint32_t wave_out_volume() const override { return volume_.load(); }
    void set_wave_out_volume(std::uint32_t volume) override { volume_.store(volume); }

    // Starts an already decoded sound, cutting the current one; returns its ticket.
    std::uint64_t start(WaveData wave);
    // Waits at most `bound` for the ticket's sound to end; true when it played to its end. When the bound
    // passes first the sound is stopped.
    bool wait_until_played(std::uint64_t ticket, std::chrono::milliseconds bound);
    // Stops whatever plays.
    void stop();

private:
    void run();
    bool play_one(const WaveData& wave, std::uint64_t ticket);
    bool is_cut(std::uint64_t ticket) const { return latest_.load() != ticket; }

    SinkFactory open_sink_;
    std::atomic<std::uint32_t> volume_{kFullVolume};
    std::atomic<std::uint64_t> latest_{0};  // the newest request; any other ticket playing is cut

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<WaveData> next_;          // guarded by mutex_
    std::uint64_t next_ticket_ = 0;         // guarded by mutex_
    std::uint64_t settled_ = 0;             // every ticket up to this one has ended, was cut or could not play
    std::uint64_t completed_ = 0;           // newest ticket that played to its end
    bool quit_ = false;
    std::thread worker_;
};

}  // namespace sound

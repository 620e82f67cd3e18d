/*
 * Plays decoded sounds one at a time on a worker thread. Each request takes a ticket from latest_,
 * and start stores the sound in next_ and wakes run. run takes the sound, plays it through
 * play_one outside the lock, then records the ticket in settled_, and in completed_ if it played
 * out. play_one checks is_cut between writes, so raising latest_ from any thread cuts the sound in
 * progress within about one write wait. wait_until_played sleeps on the same condition variable
 * until its ticket is settled.
 */
#include "platform/sound/sound_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {
namespace {

constexpr std::size_t kChunkFrames = 1024;
constexpr auto kWriteWait = std::chrono::milliseconds(20);
constexpr auto kDrainPoll = std::chrono::milliseconds(5);
// Slack beyond a sound's own length before a stalled device is given up on.
constexpr auto kStallSlack = std::chrono::milliseconds(1500);

constexpr int kBeepRate = 22050;
constexpr double kBeepHz = 880.0;
constexpr double kBeepSeconds = 0.12;

std::chrono::milliseconds duration_of(std::size_t frames, int rate) {
    // The result is whole milliseconds, rounded down, and a rate below 1 is treated as 1; for
    // example 44100 frames at 22050 Hz give 2000 ms.
    return std::chrono::milliseconds(static_cast<long long>(frames) * 1000 / std::max(rate, 1));
}

WaveData beep_tone() {
    WaveData w;
    w.channels = 1;
    w.sample_rate = kBeepRate;
    // 0.12 s at 22050 Hz gives 2646 mono samples of an 880 Hz sine at amplitude 12000, fading in
    // over the first 200 samples and out over the last 200 (about 9 ms each).
    const auto n = static_cast<std::size_t>(kBeepRate * kBeepSeconds);
    w.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kBeepRate;
        const double envelope = std::min(1.0, std::min(i, n - i) / 200.0);  // no clicks at the ends
        w.samples[i] = static_cast<std::int16_t>(12000.0 * envelope * std::sin(2 * std::numbers::pi * kBeepHz * t));
    }
    return w;
}

}  // namespace

// worker_ is the last member, so every other member is initialized before the thread starts
// running run().
SoundPlayer::SoundPlayer(SinkFactory open_sink) : open_sink_(std::move(open_sink)), worker_([this] { run(); }) {}

SoundPlayer::~SoundPlayer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // Bumping latest_ cuts the sound playing now, so play_one returns and the join below does
        // not wait for the sound to end.
        latest_.fetch_add(1);
    }
    changed_.notify_all();
    worker_.join();
}

std::uint64_t SoundPlayer::start(WaveData wave) {
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        // fetch_add returns the old value, so with latest_ at 4 this ticket is 5 and ticket 4, if
        // still playing, now sees itself cut. A sound still waiting in next_ is replaced without
        // being played.
        ticket = latest_.fetch_add(1) + 1;
        next_ = std::move(wave);
        next_ticket_ = ticket;
        settled_ = std::max(settled_, ticket - 1);  // every older sound is cut (or already over)
    }
    changed_.notify_all();
    return ticket;
}

void SoundPlayer::stop() {
    {
        std::lock_guard lock(mutex_);
        // Advances latest_ without queuing anything, and settles every ticket up to the new value
        // so any waiter wakes.
        settled_ = std::max(settled_, latest_.fetch_add(1) + 1);
        next_.reset();
    }
    changed_.notify_all();
}

bool SoundPlayer::play_async(const std::string& path) {
    WaveResult r = load_wave_file(path);
    if (!r.ok) {
        stop();  // a new request silences the old sound even when it cannot play itself
        return false;
    }
    start(std::move(r.wave));
    return true;
}

bool SoundPlayer::play_to_end(const std::string& path, std::chrono::milliseconds bound) {
    WaveResult r = load_wave_file(path);
    if (!r.ok) {
        stop();
        return false;
    }
    return wait_until_played(start(std::move(r.wave)), bound);
}

void SoundPlayer::beep() { start(beep_tone()); }

bool SoundPlayer::wait_until_played(std::uint64_t ticket, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    const bool settled = changed_.wait_for(lock, bound, [&] { return settled_ >= ticket; });
    if (!settled) {
        // Only a sound that is still the newest request is cut here, so a newer one started
        // elsewhere keeps playing. If the sound never left next_, it is removed so the worker does
        // not start it.
        if (latest_.load() == ticket) {
            latest_.fetch_add(1);
            if (next_ticket_ == ticket) next_.reset();
        }
        return false;
    }
    // completed_ holds only the newest ticket that played out, so a sound that was cut or could
    // not play returns false.
    return completed_ == ticket;
}

void SoundPlayer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return quit_ || next_.has_value(); });
        // Quitting wins over a queued sound.
        if (quit_) return;
        WaveData wave = std::move(*next_);
        next_.reset();
        const std::uint64_t ticket = next_ticket_;
        // The sound plays without the lock, so start, stop and waiters are not held up for its
        // length.
        lock.unlock();
        const bool completed = play_one(wave, ticket);
        lock.lock();
        settled_ = std::max(settled_, ticket);
        if (completed) completed_ = ticket;
        changed_.notify_all();
    }
}

bool SoundPlayer::play_one(const WaveData& wave, std::uint64_t ticket) {
    if (is_cut(ticket) || wave.frames() == 0) return false;
    std::unique_ptr<PcmSink> sink = open_sink_(wave.sample_rate);
    if (!sink) return false;  // no device: silence

    const std::vector<std::int16_t> stereo = to_stereo(wave);
    const std::size_t total = stereo.size() / 2;
    // The limit is the sound's length plus 1.5 s: a one-second sound (22050 frames at 22050 Hz) is
    // given up after 2.5 s, so a stalled device cannot hold the worker forever.
    const auto give_up_at =
        std::chrono::steady_clock::now() + duration_of(total, wave.sample_rate) + kStallSlack;
    std::vector<std::int16_t> chunk(kChunkFrames * 2);

    for (std::size_t pos = 0; pos < total;) {
        const std::size_t n = std::min(kChunkFrames, total - pos);
        // Volume is applied to a copy of each chunk, leaving the stereo buffer untouched.
        std::copy_n(stereo.begin() + static_cast<std::ptrdiff_t>(pos * 2), n * 2, chunk.begin());
        apply_volume(chunk.data(), n, volume_.load());  // per chunk, so a volume change is heard at once
        for (std::size_t done = 0; done < n;) {
            if (is_cut(ticket)) {
                sink->drop();
                return false;
            }
            // A write that found no room within 20 ms returns 0, and the loop tries again after
            // checking for a cut.
            const long w = sink->write(chunk.data() + done * 2, n - done, kWriteWait);
            if (w < 0 || std::chrono::steady_clock::now() > give_up_at) return false;
            done += static_cast<std::size_t>(w);
        }
        pos += n;
    }
    // Played to its end once the device has nothing left queued; a cut still applies while it drains.
    while (sink->pending_frames() > 0) {
        if (is_cut(ticket)) {
            sink->drop();
            return false;
        }
        if (std::chrono::steady_clock::now() > give_up_at) return false;
        // Polling every 5 ms means a cut during the drain is dropped within about that time.
        std::this_thread::sleep_for(kDrainPoll);
    }
    return true;
}

}  // namespace sound

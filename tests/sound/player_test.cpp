/*
 * Tests sound::SoundPlayer by giving it a SinkFactory whose sinks write into a shared SinkLog
 * instead of a sound card. The factory logs one stream for each sink it makes, so stream indexes
 * count the sounds that reached the device, and each sink's destructor marks its stream closed.
 * SinkLog's settings pace writes, stall one stream, keep the queue from draining or refuse to open
 * a device. With them each test can force cutting, timeouts and the no-device path, and eventually
 * polls for results that appear on the player's own time.
 */
#include "platform/sound/sound_player.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stands in for the sound card: takes frames at a limited pace and records what each stream received.
struct SinkLog {
    struct Stream {
        int rate = 0;
        std::vector<std::int16_t> frames;  // interleaved stereo
        int drops = 0;
        bool closed = false;
    };
    std::mutex mutex;
    std::vector<Stream> streams;
    // The most frames one write accepts, so a longer sound must be handed over in a loop.
    std::size_t frames_per_write = 256;
    std::chrono::milliseconds pause_per_write{1};
    bool never_drains = false;  // the device holds its queue forever
    // This stream takes nothing after its first write, as a device whose queue stays full: its sound is still
    // playing whenever the test looks, however slowly the test's thread runs.
    std::size_t stalled_stream = SIZE_MAX;
    bool no_device = false;

    std::size_t stream_count() {
        std::lock_guard lock(mutex);
        return streams.size();
    }
    Stream stream(std::size_t i) {
        std::lock_guard lock(mutex);
        return streams.at(i);
    }
    std::size_t frames_in(std::size_t i) {
        std::lock_guard lock(mutex);
        // An index past the end counts as zero frames, so polling before the stream opens is
        // harmless; two samples make one stereo frame.
        return i < streams.size() ? streams[i].frames.size() / 2 : 0;
    }
};

class RecordingSink final : public sound::PcmSink {
public:
    RecordingSink(std::shared_ptr<SinkLog> log, std::size_t index) : log_(std::move(log)), index_(index) {}
    ~RecordingSink() override {
        std::lock_guard lock(log_->mutex);
        log_->streams[index_].closed = true;
    }
    // Sleeps before taking the lock, so a slow write never blocks the test's reads of the log. It
    // returns the number of frames taken, or 0 on the stalled stream once that stream holds its
    // first batch.
    long write(const std::int16_t* stereo, std::size_t frames, std::chrono::milliseconds) override {
        std::this_thread::sleep_for(log_->pause_per_write);
        const std::size_t n = std::min(frames, log_->frames_per_write);
        std::lock_guard lock(log_->mutex);
        if (index_ == log_->stalled_stream && !log_->streams[index_].frames.empty()) return 0;
        auto& f = log_->streams[index_].frames;
        f.insert(f.end(), stereo, stereo + n * 2);
        return static_cast<long>(n);
    }
    // With never_drains set, one frame always seems queued, so a player waiting for the queue to
    // empty can only stop at its bound.
    long pending_frames() override { return log_->never_drains ? 1 : 0; }
    void drop() override {
        std::lock_guard lock(log_->mutex);
        ++log_->streams[index_].drops;
    }

private:
    std::shared_ptr<SinkLog> log_;
    std::size_t index_;
};

sound::SinkFactory recording(std::shared_ptr<SinkLog> log) {
    return [log](int rate) -> std::unique_ptr<sound::PcmSink> {
        // No stream is logged when the device is missing, so stream_count counts only sinks that
        // were opened.
        if (log->no_device) return nullptr;
        std::lock_guard lock(log->mutex);
        log->streams.push_back({});
        log->streams.back().rate = rate;
        // The new stream's index is its position in the log, taken under the same lock as the
        // push.
        return std::make_unique<RecordingSink>(log, log->streams.size() - 1);
    };
}

sound::WaveData constant(int channels, std::size_t frames, std::int16_t value, int rate = 22050) {
    sound::WaveData w;
    w.channels = channels;
    w.sample_rate = rate;
    w.samples.assign(frames * static_cast<std::size_t>(channels), value);
    return w;
}

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds bound = 5s) {
    const auto end = Clock::now() + bound;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Player : public ::testing::Test {
protected:
    std::string write_wave(const char* name, const sound::WaveData& w) {
        const std::string path = dir_.filePath(name).toStdString();
        EXPECT_TRUE(sound::save_wave_file(path, w));
        return path;
    }
    QTemporaryDir dir_;
    std::shared_ptr<SinkLog> log_ = std::make_shared<SinkLog>();
};

TEST_F(Player, PlaysAFileToItsEndThroughTheSink) {
    sound::SoundPlayer player(recording(log_));
    const std::string path = write_wave("a.wav", constant(1, 3000, 500, 11025));
    EXPECT_TRUE(player.play_to_end(path, 10s));
    ASSERT_EQ(log_->stream_count(), 1u);
    const SinkLog::Stream s = log_->stream(0);
    EXPECT_EQ(s.rate, 11025);
    // 3000 mono frames become 3000 stereo frames, that is 6000 samples.
    EXPECT_EQ(s.frames.size(), 3000u * 2);  // mono goes out on both channels
    EXPECT_EQ(s.drops, 0);
    // Polled, because closing the sink may come after play_to_end returns.
    EXPECT_TRUE(eventually([&] { return log_->stream(0).closed; }));
}

TEST_F(Player, VolumeScalesWhatIsPlayedPerChannel) {
    sound::SoundPlayer player(recording(log_));
    EXPECT_EQ(player.wave_out_volume(), 0xFFFFFFFFu);
    player.set_wave_out_volume(0x0000FFFF);  // left full, right silent
    EXPECT_EQ(player.wave_out_volume(), 0x0000FFFFu);
    EXPECT_TRUE(player.wait_until_played(player.start(constant(2, 600, 1000)), 10s));
    const SinkLog::Stream s = log_->stream(0);
    ASSERT_EQ(s.frames.size(), 1200u);
    for (std::size_t i = 0; i < s.frames.size(); i += 2) {
        ASSERT_EQ(s.frames[i], 1000) << i;
        ASSERT_EQ(s.frames[i + 1], 0) << i;
    }
}

TEST_F(Player, NewSoundCutsTheOneStillPlaying) {
    // Stream 0 takes nothing after its first write, so the long sound is still playing when the
    // second one starts.
    log_->stalled_stream = 0;
    sound::SoundPlayer player(recording(log_));
    const std::size_t long_frames = 22050 * 4;
    player.start(constant(1, long_frames, 111));
    ASSERT_TRUE(eventually([&] { return log_->frames_in(0) > 0; }));
    const auto second = player.start(constant(1, 500, 222));
    EXPECT_TRUE(player.wait_until_played(second, 10s));

    ASSERT_EQ(log_->stream_count(), 2u);
    const SinkLog::Stream first = log_->stream(0);
    EXPECT_LT(first.frames.size() / 2, long_frames);
    // The cut sound is dropped exactly once and its sink closed. The second sound's 500 mono
    // frames must then arrive whole, as 1000 samples.
    EXPECT_EQ(first.drops, 1);
    EXPECT_TRUE(first.closed);
    const SinkLog::Stream next = log_->stream(1);
    EXPECT_EQ(next.frames.size(), 1000u);
    EXPECT_EQ(next.frames.front(), 222);
}

// The goodbye sound's caller must not wait for whatever sound cut it.
TEST_F(Player, PlayToEndReturnsAsSoonAsItsSoundIsCut) {
    // At 256 frames and at least 5 ms per write, a 441000-frame sound needs about 1723 writes,
    // over 8.6 s. So the newer sound cannot have finished by the time the cut play_to_end returns.
    log_->pause_per_write = std::chrono::milliseconds(5);
    sound::SoundPlayer player(recording(log_));
    const std::string path = write_wave("long.wav", constant(1, 22050 * 20, 1));
    auto waiting = std::async(std::launch::async, [&] { return player.play_to_end(path, 120s); });
    ASSERT_TRUE(eventually([&] { return log_->frames_in(0) > 0; }));
    player.start(constant(1, 22050 * 20, 2));
    ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    const bool newer_sound_over = log_->stream_count() == 2 && log_->stream(1).closed;
    EXPECT_FALSE(newer_sound_over);
}

TEST_F(Player, MissingOrBadFileIsSilentAndStopsTheCurrentSound) {
    log_->stalled_stream = 0;
    sound::SoundPlayer player(recording(log_));
    player.start(constant(1, 22050 * 4, 111));
    ASSERT_TRUE(eventually([&] { return log_->frames_in(0) > 0; }));
    // Fails for the missing file yet still cuts the stalled sound, exactly once.
    EXPECT_FALSE(player.play_async(dir_.filePath("missing.wav").toStdString()));
    EXPECT_TRUE(eventually([&] { return log_->stream(0).closed; }));
    EXPECT_EQ(log_->stream(0).drops, 1);

    const std::string junk = dir_.filePath("junk.wav").toStdString();
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("not a wave file", f);
    std::fclose(f);
    EXPECT_FALSE(player.play_to_end(junk, 10s));
    // The junk file is refused before any sink opens, so no second stream appears.
    EXPECT_EQ(log_->stream_count(), 1u);
}

TEST_F(Player, NoDeviceIsSilentAndReturnsWithoutWaitingForTheBound) {
    log_->no_device = true;
    sound::SoundPlayer player(recording(log_));
    const std::string path = write_wave("b.wav", constant(1, 22050, 300));
    EXPECT_TRUE(player.play_async(path));  // the file is fine; the device is what is missing
    const auto t0 = Clock::now();
    EXPECT_FALSE(player.play_to_end(path, 60s));
    // Well under the 60 s bound, which shows play_to_end gives up at once when no sink can be
    // made.
    EXPECT_LT(Clock::now() - t0, 30s);
    // beep must also cope with having no device.
    player.beep();
}

TEST_F(Player, PlayToEndGivesUpAtItsBoundAndStopsTheSound) {
    // Every sink reports frames still queued forever, so the 100-frame sound never counts as
    // played and play_to_end can only return at its 200 ms bound.
    log_->never_drains = true;
    sound::SoundPlayer player(recording(log_));
    const std::string path = write_wave("c.wav", constant(1, 100, 300));
    const auto t0 = Clock::now();
    EXPECT_FALSE(player.play_to_end(path, 200ms));
    EXPECT_GE(Clock::now() - t0, 200ms);
    EXPECT_LT(Clock::now() - t0, 30s);
    EXPECT_TRUE(eventually([&] { return log_->stream_count() == 1 && log_->stream(0).closed; }));
}

TEST_F(Player, DestroyedWhilePlayingEndsTheWorker) {
    // At 16 frames and at least 1 ms per write, 220500 frames would take over 13 s, so the sound
    // is still playing when the player goes out of scope.
    log_->frames_per_write = 16;
    {
        sound::SoundPlayer player(recording(log_));
        player.start(constant(2, 22050 * 10, 5));
        ASSERT_TRUE(eventually([&] { return log_->frames_in(0) > 0; }));
    }
    // Checked without polling: destroying the player must have ended the worker and closed its
    // sink by the time the destructor returns.
    EXPECT_TRUE(log_->stream(0).closed);
}

TEST_F(Player, BeepIsAShortToneThroughTheSameSink) {
    sound::SoundPlayer player(recording(log_));
    player.beep();
    ASSERT_TRUE(eventually([&] { return log_->stream_count() == 1 && log_->stream(0).closed; }));
    const SinkLog::Stream s = log_->stream(0);
    EXPECT_GT(s.frames.size(), 0u);
    // A nonzero peak shows the tone is not silence.
    EXPECT_NE(*std::max_element(s.frames.begin(), s.frames.end()), 0);
}

// The sound card of this machine, whatever it is (often none): must never fail loudly or hang.
TEST_F(Player, RealDeviceOrNoneNeverHangs) {
    // Default construction uses this machine's own device, whatever it is.
    sound::SoundPlayer player;
    // 2205 frames at the default 22050 Hz make a tenth of a second of silence.
    const std::string path = write_wave("d.wav", constant(1, 2205, 0));
    const auto t0 = Clock::now();
    player.play_to_end(path, 3s);
    player.play_async(path);
    player.beep();
    // The limit allows far more than the 3 s bound, yet still catches a hang.
    EXPECT_LT(Clock::now() - t0, 30s);
}

}  // namespace

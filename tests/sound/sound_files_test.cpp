/*
 * For each named effect file, checks that it loads from the program folder as a 22050 Hz sound.
 * Its length must fall within the range given for it, and its samples must not be near silence.
 */
#include "platform/sound/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Expected {
    const char* file;
    double min_seconds;
    double max_seconds;
};

class SoundFile : public ::testing::TestWithParam<Expected> {};

// Every effect the program plays by name is in the program folder and is a short audible PCM sound.
TEST_P(SoundFile, IsInTheProgramFolderAndPlayable) {
    const Expected& e = GetParam();
    // The file name is appended straight to VP_PROGRAM_DIR, so that path must end with a
    // separator.
    const sound::WaveResult r = sound::load_wave_file(std::string(VP_PROGRAM_DIR) + e.file);
    ASSERT_TRUE(r.ok) << e.file << ": " << r.error;
    EXPECT_EQ(r.wave.sample_rate, 22050);
    // Length in seconds is whole frames divided by the rate; for example, 22050 frames make 1.0 s.
    const double seconds = static_cast<double>(r.wave.frames()) / r.wave.sample_rate;
    EXPECT_GE(seconds, e.min_seconds) << e.file;
    EXPECT_LE(seconds, e.max_seconds) << e.file;
    const auto [lo, hi] = std::minmax_element(r.wave.samples.begin(), r.wave.samples.end());
    // A peak-to-peak spread above 4000, in 16-bit sample units, counts as audible.
    EXPECT_GT(*hi - *lo, 4000) << e.file << " is nearly silent";
}

INSTANTIATE_TEST_SUITE_P(
    Effects, SoundFile,
    ::testing::Values(Expected{"welcome.wav", 1.0, 2.0}, Expected{"goodbye.wav", 1.0, 2.0},
                      Expected{"autopon.wav", 0.05, 0.99}, Expected{"autopoff.wav", 0.05, 0.99},
                      Expected{"conn.wav", 0.05, 0.99}, Expected{"xfer.wav", 0.05, 0.99},
                      Expected{"exfer.wav", 0.05, 0.99}, Expected{"error.wav", 0.05, 0.99},
                      Expected{"openvid.wav", 0.05, 0.99}, Expected{"closevid.wav", 0.05, 0.99},
                      Expected{"pic.wav", 0.05, 0.99}, Expected{"epic.wav", 0.05, 0.99}),
    [](const auto& info) {
        // Each test name is the file name up to its first dot, so welcome.wav gives welcome.
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

}  // namespace

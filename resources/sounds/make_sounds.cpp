// Writes the program's sound effects into the program folder: short synthesized chimes, clicks and
// sweeps, 16-bit PCM at 22050 Hz.
#include "platform/sound/wave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Sample rate of every file; note start and length become frame counts as seconds times this,
// truncated, so a note at 0.15 s starts at frame 3307.
constexpr int kRate = 22050;
// Sample value for a mix level of 1.0; render applies a further 0.8, so a lone 1.0 peak lands near
// 11200, and sums above 32767 are clamped.
constexpr double kPeak = 14000.0;

// One voice of a sound: a tone (or sweep) with an attack and an exponential decay, starting at `at`.
struct Note {
    double at;          // seconds from the start
    double length;      // seconds
    double from_hz;
    double to_hz;       // equal to from_hz for a steady tone
    double decay;       // per second; 0 holds the level
    double level;       // 0..1
};

struct Effect {
    const char* file;
    int channels;
    double seconds;
    std::vector<Note> notes;
    double pan = 0.0;   // stereo only: -1 left .. +1 right, applied to odd notes mirrored
};

// Adds one note into both buffers in place, so notes that overlap in time sum; frames past the
// buffer end are dropped, which cuts a note longer than the effect, and a zero length adds
// nothing.
void add_note(std::vector<double>& left, std::vector<double>& right, const Note& n, double pan) {
    const auto first = static_cast<std::size_t>(n.at * kRate);
    const auto count = static_cast<std::size_t>(n.length * kRate);
    // The near side keeps full gain and only the far side drops: pan 0.4 gives l = 0.6 and r =
    // 1.0, pan -0.4 the reverse.
    const double l = std::min(1.0, 1.0 - pan), r = std::min(1.0, 1.0 + pan);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < left.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = n.from_hz + (n.to_hz - n.from_hz) * (t / n.length);
        // Phase is accumulated from the current frequency, so a sweep such as 300 to 1200 Hz
        // changes pitch without jumps in the waveform.
        phase += 2 * std::numbers::pi * hz / kRate;
        // Fades in over the first 5 ms (about 110 frames) and out over the last 10 ms; decay then
        // shapes the level, and decay 0 leaves it flat.
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (n.length - t) / 0.01);  // never ends on a click
        const double v = n.level * attack * release * std::exp(-n.decay * t) *
                         (std::sin(phase) + 0.25 * std::sin(2 * phase));
        left[first + i] += v * l;
        right[first + i] += v * r;
    }
}

// Mixes all notes into float buffers of seconds*kRate frames, then converts once; in stereo note k
// gets -pan when k is even and +pan when odd, so consecutive chime notes alternate sides.
sound::WaveData render(const Effect& e) {
    const auto frames = static_cast<std::size_t>(e.seconds * kRate);
    std::vector<double> left(frames), right(frames);
    for (std::size_t k = 0; k < e.notes.size(); ++k)
        add_note(left, right, e.notes[k], e.channels == 2 ? (k % 2 ? e.pan : -e.pan) : 0.0);
    sound::WaveData w;
    w.channels = e.channels;
    w.sample_rate = kRate;
    for (std::size_t i = 0; i < frames; ++i) {
        // Clamps before the cast so a mix past full scale saturates instead of wrapping.
        const auto clip = [](double v) { return static_cast<std::int16_t>(std::clamp(v * kPeak, -32767.0, 32767.0)); };
        // Stereo samples are interleaved left then right per frame; mono takes only the left
        // buffer.
        w.samples.push_back(clip(left[i] * 0.8));
        if (e.channels == 2) w.samples.push_back(clip(right[i] * 0.8));
    }
    return w;
}

// Built once on first call; each entry is file, channels, total seconds, notes as {at, length,
// from_hz, to_hz, decay, level}, and an optional pan.
const std::vector<Effect>& effects() {
    static const std::vector<Effect> list = {
        {"welcome.wav", 2, 1.6,
         {{0.00, 0.9, 523.3, 523.3, 3, 0.6}, {0.15, 0.9, 659.3, 659.3, 3, 0.6},
          {0.30, 0.9, 784.0, 784.0, 3, 0.6}, {0.45, 1.1, 1046.5, 1046.5, 2.5, 0.7}}, 0.4},
        {"goodbye.wav", 2, 1.5,
         {{0.00, 0.8, 1046.5, 1046.5, 3, 0.6}, {0.18, 0.8, 784.0, 784.0, 3, 0.6},
          {0.36, 0.8, 659.3, 659.3, 3, 0.6}, {0.54, 0.95, 523.3, 523.3, 2.5, 0.7}}, 0.4},
        {"autopon.wav", 1, 0.35, {{0.0, 0.15, 660, 660, 8, 0.7}, {0.16, 0.18, 990, 990, 8, 0.7}}},
        {"autopoff.wav", 1, 0.35, {{0.0, 0.15, 990, 990, 8, 0.7}, {0.16, 0.18, 660, 660, 8, 0.7}}},
        {"conn.wav", 1, 0.30, {{0.0, 0.28, 300, 1200, 4, 0.6}}},
        {"xfer.wav", 1, 0.25, {{0.0, 0.22, 800, 1600, 5, 0.5}}},
        {"exfer.wav", 1, 0.25, {{0.0, 0.22, 1600, 800, 5, 0.5}}},
        {"error.wav", 1, 0.45, {{0.0, 0.2, 220, 220, 2, 0.8}, {0.22, 0.2, 180, 180, 2, 0.8}}},
        {"openvid.wav", 1, 0.40, {{0.0, 0.38, 200, 900, 3, 0.5}}},
        {"closevid.wav", 1, 0.40, {{0.0, 0.38, 900, 200, 3, 0.5}}},
        {"pic.wav", 1, 0.08, {{0.0, 0.06, 2000, 2000, 60, 0.8}}},
        {"epic.wav", 1, 0.12, {{0.0, 0.05, 1500, 1500, 60, 0.8}, {0.06, 0.05, 2200, 2200, 60, 0.8}}},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    for (const Effect& e : effects()) {
        // Stops at the first file that cannot be written and returns 1, leaving earlier files in
        // place; a wrong argument count returns 2.
        if (!sound::save_wave_file(folder + e.file, render(e))) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), e.file);
            return 1;
        }
    }
    return 0;
}

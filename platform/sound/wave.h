// RIFF/WAVE files: reading uncompressed PCM (8 or 16 bits, mono or stereo) into 16-bit samples, writing
// them back, and the per-channel software volume applied to what is played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

// A decoded sound: interleaved signed 16-bit samples (8-bit files are widened on reading).
struct WaveData {
    int channels = 1;           // 1 or 2
    int sample_rate = 22050;    // frames per second
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Result of reading a file: ok, or a readable reason why the file cannot be played.
struct WaveResult {
    bool ok = false;
    WaveData wave;
    std::string error;
};

// Parses a whole RIFF/WAVE file held in memory. Unknown chunks are skipped (with RIFF's even padding);
// a data chunk that claims more bytes than the file holds is cut to the whole frames present, as players do.
WaveResult parse_wave(const std::vector<std::uint8_t>& bytes);

// Reads and parses a file; a missing or unreadable file is an error result, never an exception.
WaveResult load_wave_file(const std::string& path);

// Writes a canonical 44-byte-header PCM file (16-bit) for the given sound.
std::vector<std::uint8_t> encode_wave(const WaveData& wave);
bool save_wave_file(const std::string& path, const WaveData& wave);

// Wave-out volume value: left channel in the low word, right channel in the high word, each 0 to 0xFFFF.
constexpr std::uint32_t kFullVolume = 0xFFFFFFFFu;
constexpr std::uint16_t left_volume(std::uint32_t volume) { return static_cast<std::uint16_t>(volume & 0xFFFFu); }
constexpr std::uint16_t right_volume(std::uint32_t volume) { return static_cast<std::uint16_t>(volume >> 16); }

// Scales interleaved stereo samples in place: even samples by the left word, odd ones by the right word
// (0xFFFF leaves a sample unchanged, 0 silences it).
void apply_volume(std::int16_t* stereo, std::size_t frames, std::uint32_t volume);

// Mono is duplicated to both channels so each channel's volume applies; stereo is copied.
std::vector<std::int16_t> to_stereo(const WaveData& wave);

}  // namespace sound

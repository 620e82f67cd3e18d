/*
 * Decodes RIFF/WAVE bytes into 16-bit samples, encodes them back, and provides the volume scaling
 * and mono-to-stereo step used on playback. parse_wave walks the chunk list after the 12-byte RIFF
 * header. It validates a fmt chunk with read_format before it accepts a data chunk, then converts
 * the first data chunk it meets. encode_wave writes the fixed 44-byte layout that parse_wave reads
 * back. All multi-byte fields are little-endian, read by read16 and read32 and written by put16
 * and put32.
 */
#include "platform/sound/wave.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sound {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kPcmFormatSize = 16;
constexpr std::size_t kExtensibleFormatSize = 40;
constexpr std::size_t kSubFormatOffset = 24;  // within an extensible fmt chunk: the GUID's first two bytes

// Little-endian order means bytes 0x34 0x12 read as 0x1234.
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool is_tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

WaveResult fail(std::string why) {
    WaveResult r;
    r.error = std::move(why);
    return r;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits = 0;
};

// Checks a fmt chunk's body; empty text when it describes PCM this player can play.
std::string read_format(const std::uint8_t* body, std::size_t size, Format* fmt) {
    if (size < kPcmFormatSize) return "format chunk too short";
    std::uint16_t tag = read16(body);
    if (tag == kFormatExtensible) {
        if (size < kExtensibleFormatSize) return "format chunk too short";
        tag = read16(body + kSubFormatOffset);
    }
    // The extensible form's sub-format GUID begins with the same two-byte code, so both forms
    // reach this one check.
    if (tag != kFormatPcm) return "not PCM (format " + std::to_string(tag) + ")";
    fmt->channels = read16(body + 2);
    fmt->rate = read32(body + 4);
    fmt->block_align = read16(body + 12);
    fmt->bits = read16(body + 14);
    if (fmt->channels != 1 && fmt->channels != 2) return "unsupported channel count " + std::to_string(fmt->channels);
    if (fmt->bits != 8 && fmt->bits != 16) return "unsupported sample size " + std::to_string(fmt->bits);
    if (fmt->rate == 0) return "sample rate 0";
    // Together these checks keep block_align at 1, 2 or 4, never 0, and parse_wave divides by it.
    if (fmt->block_align != fmt->channels * fmt->bits / 8) return "inconsistent block alignment";
    return {};
}

}  // namespace

WaveResult parse_wave(const std::vector<std::uint8_t>& bytes) {
    const std::size_t n = bytes.size();
    const std::uint8_t* p = bytes.data();
    // The header is 12 bytes: "RIFF", a 4-byte size that is not read here, then "WAVE".
    if (n < 12 || !is_tag(p, "RIFF") || !is_tag(p + 8, "WAVE")) return fail("not a RIFF/WAVE file");

    Format fmt;
    bool have_format = false;
    std::size_t pos = 12;
    // Each chunk is an 8-byte header (tag, then little-endian size) followed by its body. The loop
    // stops when fewer than 8 bytes remain.
    while (pos + kChunkHeader <= n) {
        const std::uint8_t* chunk = p + pos;
        const std::size_t size = read32(chunk + 4);
        const std::size_t body = pos + kChunkHeader;
        const std::size_t available = n - body;
        if (is_tag(chunk, "fmt ")) {
            // A fmt chunk must fit whole. A later fmt chunk overwrites the earlier one's values.
            if (size > available) return fail("format chunk cut short");
            std::string why = read_format(p + body, size, &fmt);
            if (!why.empty()) return fail(why);
            have_format = true;
        } else if (is_tag(chunk, "data")) {
            if (!have_format) return fail("data before format");
            // Only whole frames present in the file are kept. A 16-bit stereo data chunk claiming
            // 1000 bytes with 1002 present gives 250 frames; with 998 present it gives 249 frames
            // and drops 2 bytes.
            const std::size_t usable = std::min(size, available);
            const std::size_t frames = usable / fmt.block_align;
            WaveResult r;
            r.ok = true;
            r.wave.channels = fmt.channels;
            r.wave.sample_rate = static_cast<int>(fmt.rate);
            r.wave.samples.resize(frames * fmt.channels);
            const std::uint8_t* src = p + body;
            // An 8-bit 255 becomes 32512 and 0 becomes -32768. A 16-bit value is reinterpreted as
            // signed, so 0xFFFF becomes -1.
            for (std::size_t i = 0; i < r.wave.samples.size(); ++i) {
                if (fmt.bits == 8)  // unsigned, 128 is silence
                    r.wave.samples[i] = static_cast<std::int16_t>((static_cast<int>(src[i]) - 128) * 256);
                else
                    r.wave.samples[i] = static_cast<std::int16_t>(read16(src + 2 * i));
            }
            return r;
        }
        // An unknown chunk that runs past the end stops the search and leads to one of the
        // failures below.
        if (size > available) break;
        pos = body + size + (size & 1);  // chunks are padded to even length
    }
    return fail(have_format ? "no sound data" : "no format chunk");
}

WaveResult load_wave_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    // The whole file is read into memory. The parentheses around the first iterator keep this a
    // variable definition rather than a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_wave(bytes);
}

std::vector<std::uint8_t> encode_wave(const WaveData& wave) {
    const auto channels = static_cast<std::uint16_t>(wave.channels);
    // Output is always 16-bit, so a frame is 2 bytes per channel.
    const std::uint16_t block_align = static_cast<std::uint16_t>(channels * 2);
    const auto data_size = static_cast<std::uint32_t>(wave.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_size);
    put_tag(out, "RIFF");
    // The RIFF size counts everything after these first 8 bytes: 36 header bytes plus the data.
    put32(out, 36 + data_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, kPcmFormatSize);
    put16(out, kFormatPcm);
    put16(out, channels);
    put32(out, static_cast<std::uint32_t>(wave.sample_rate));
    // The byte rate for 22050 Hz stereo is 22050 × 4 = 88200 bytes per second.
    put32(out, static_cast<std::uint32_t>(wave.sample_rate) * block_align);
    put16(out, block_align);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_size);
    for (std::int16_t s : wave.samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

bool save_wave_file(const std::string& path, const WaveData& wave) {
    const std::vector<std::uint8_t> bytes = encode_wave(wave);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state is false if the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

void apply_volume(std::int16_t* stereo, std::size_t frames, std::uint32_t volume) {
    const std::int32_t gain[2] = {left_volume(volume), right_volume(volume)};
    // When both channels are at full volume, there is nothing to scale.
    if (gain[0] == 0xFFFF && gain[1] == 0xFFFF) return;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        // 0xFFFF is unity: scale by gain/65535 so full volume is exact and 0 is silence.
        const std::int64_t scaled = static_cast<std::int64_t>(stereo[i]) * gain[i & 1] / 0xFFFF;
        // Even indices take the left gain and odd indices the right. For example 10000 at gain
        // 0x8000 gives 10000 × 32768 / 65535 = 5000 after truncation. The result never exceeds the
        // input's magnitude, so the cast cannot overflow.
        stereo[i] = static_cast<std::int16_t>(scaled);
    }
}

std::vector<std::int16_t> to_stereo(const WaveData& wave) {
    // Stereo is returned as a copy of the samples. Mono sample i goes to both out[2i] and
    // out[2i+1].
    if (wave.channels == 2) return wave.samples;
    std::vector<std::int16_t> out(wave.samples.size() * 2);
    for (std::size_t i = 0; i < wave.samples.size(); ++i) out[2 * i] = out[2 * i + 1] = wave.samples[i];
    return out;
}

}  // namespace sound

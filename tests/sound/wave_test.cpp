/*
 * Tests the wave parser, file loader, encoder and volume helpers. Small builders assemble RIFF
 * files from little-endian fields, so each case controls chunk order, declared sizes and format
 * fields. Good cases compare the decoded channels, rate and signed 16-bit samples. Bad cases must
 * come back refused, with a reason and no samples, and the volume cases pin how each 16-bit word
 * of the volume scales its channel.
 */
#include "platform/sound/wave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, least significant first; 0x1234 with n of 2 gives 0x34 then 0x12.
void le(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The declared size defaults to the body's size, so UINT32_MAX itself cannot be declared. An odd
// body gets a zero pad byte that the size does not count.
Bytes chunk(const char* tag, const Bytes& body, std::uint32_t declared_size = UINT32_MAX) {
    Bytes b(tag, tag + 4);
    le(b, declared_size == UINT32_MAX ? static_cast<std::uint32_t>(body.size()) : declared_size, 4);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

Bytes fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b;
    // Bytes per frame: 2 channels of 16 bits give 4, and the byte rate is the rate times this,
    // 88200 at 22050 Hz.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    le(b, tag, 2);
    le(b, channels, 2);
    le(b, rate, 4);
    le(b, rate * align, 4);
    le(b, align, 2);
    le(b, bits, 2);
    return b;
}

Bytes riff(const std::vector<Bytes>& chunks, const char* kind = "WAVE") {
    Bytes body(kind, kind + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    // The RIFF size covers the kind tag and every chunk, padding included.
    return chunk("RIFF", body);
}

Bytes samples16(std::initializer_list<std::int16_t> values) {
    Bytes b;
    // The cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (std::int16_t v : values) le(b, static_cast<std::uint16_t>(v), 2);
    return b;
}

struct GoodCase {
    const char* name;
    Bytes file;
    int channels;
    int rate;
    std::vector<std::int16_t> samples;
};

Bytes extensible_pcm_format() {
    // 0xFFFE marks the extensible format; the extension follows the 16 standard bytes.
    Bytes b = fmt(0xFFFE, 1, 8000, 16);
    le(b, 22, 2);      // extra size
    le(b, 16, 2);      // valid bits
    le(b, 4, 4);       // channel mask
    le(b, 1, 2);       // sub-format GUID starts with the PCM tag
    // Zeros fill the rest of the GUID up to 40 bytes, which is 18 plus the 22 extra.
    b.resize(40, 0);
    return b;
}

std::vector<GoodCase> good_cases() {
    // In mono8, bytes 0, 128 and 255 become -32768, 0 and 32512, each being (byte - 128) × 256. In
    // data_cut_short the data chunk declares 400 bytes but holds 6, so with 4-byte stereo frames
    // only one whole frame, samples 1 and 2, is kept.
    return {
        {"stereo16", riff({chunk("fmt ", fmt(1, 2, 22050, 16)), chunk("data", samples16({100, -100, 32767, -32768}))}),
         2, 22050, {100, -100, 32767, -32768}},
        // 8-bit samples are unsigned with 128 as silence.
        {"mono8", riff({chunk("fmt ", fmt(1, 1, 11025, 8)), chunk("data", Bytes{0, 128, 255})}),
         1, 11025, {-32768, 0, 32512}},
        // An odd-sized chunk is padded to even length before the next one.
        {"odd_list_chunk_skipped",
         riff({chunk("fmt ", fmt(1, 1, 8000, 16)), chunk("LIST", Bytes{'a', 'b', 'c'}), chunk("data", samples16({7, 8}))}),
         1, 8000, {7, 8}},
        {"extensible_pcm", riff({chunk("fmt ", extensible_pcm_format()), chunk("data", samples16({5}))}), 1, 8000, {5}},
        // A data chunk claiming more than the file holds plays the whole frames that are there.
        {"data_cut_short",
         riff({chunk("fmt ", fmt(1, 2, 8000, 16)), chunk("data", samples16({1, 2, 3}), 400)}), 2, 8000, {1, 2}},
    };
}

class WaveParseGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(WaveParseGood, DecodesToSigned16BitSamples) {
    const GoodCase& c = GetParam();
    const sound::WaveResult r = sound::parse_wave(c.file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.wave.channels, c.channels);
    EXPECT_EQ(r.wave.sample_rate, c.rate);
    EXPECT_EQ(r.wave.samples, c.samples);
}

INSTANTIATE_TEST_SUITE_P(Files, WaveParseGood, ::testing::ValuesIn(good_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes file;
};

std::vector<BadCase> bad_cases() {
    const Bytes data = chunk("data", samples16({1, 2}));
    Bytes cut_format = riff({chunk("fmt ", fmt(1, 1, 8000, 16))});
    // The format-only file is 36 bytes (12 for RIFF, 8 for the chunk header, 16 for the body);
    // dropping 6 ends it inside the format body.
    cut_format.resize(cut_format.size() - 6);
    // Each case must be refused: unsupported sample formats, a third channel, broken layouts, and
    // a data chunk placed ahead of the format chunk.
    return {
        {"empty", {}},
        {"not_riff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"riff_but_not_wave", riff({data}, "AVI ")},
        {"float_samples", riff({chunk("fmt ", fmt(3, 1, 8000, 32)), data})},
        {"adpcm", riff({chunk("fmt ", fmt(2, 1, 8000, 4)), data})},
        {"24_bit", riff({chunk("fmt ", fmt(1, 1, 8000, 24)), data})},
        {"three_channels", riff({chunk("fmt ", fmt(1, 3, 8000, 16)), data})},
        {"header_cut_inside_format", cut_format},
        {"no_data_chunk", riff({chunk("fmt ", fmt(1, 1, 8000, 16))})},
        {"data_before_format", riff({data, chunk("fmt ", fmt(1, 1, 8000, 16))})},
    };
}

class WaveParseBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(WaveParseBad, IsRefusedWithAReason) {
    const sound::WaveResult r = sound::parse_wave(GetParam().file);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    // A refused file must leave no partial samples in the result.
    EXPECT_TRUE(r.wave.samples.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, WaveParseBad, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFile, MissingFileIsAnErrorResult) {
    const sound::WaveResult r = sound::load_wave_file("/nonexistent/none.wav");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST(WaveFile, WrittenFileReadsBackThroughTheParser) {
    sound::WaveData w;
    w.channels = 2;
    w.sample_rate = 22050;
    w.samples = {0, 1, -1, 32767, -32768, 1234};
    // encode_wave's output must parse back to the same channels, rate and samples.
    const sound::WaveResult r = sound::parse_wave(sound::encode_wave(w));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.wave.channels, 2);
    EXPECT_EQ(r.wave.sample_rate, 22050);
    EXPECT_EQ(r.wave.samples, w.samples);
}

struct VolumeCase {
    std::uint32_t volume;
    std::int16_t in_left, in_right;
    std::int16_t out_left, out_right;
};

class Volume : public ::testing::TestWithParam<VolumeCase> {};

// The low word scales the left channel, the high word the right one.
TEST_P(Volume, ScalesEachChannelByItsWord) {
    const VolumeCase& c = GetParam();
    // Two stereo frames, so each channel's scaling is checked twice.
    std::int16_t frames[4] = {c.in_left, c.in_right, c.in_left, c.in_right};
    sound::apply_volume(frames, 2, c.volume);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(frames[2 * f], c.out_left) << std::hex << c.volume;
        EXPECT_EQ(frames[2 * f + 1], c.out_right) << std::hex << c.volume;
    }
}

// The expected outputs match sample × word / 65536 with the fraction dropped, except that 0xFFFF
// leaves samples unchanged. For example, 30000 × 0x1F00 (7936) / 65536 is 3632.8, giving 3632, and
// 32767 × 0x8000 / 65536 is 16383.5, giving 16383.
INSTANTIATE_TEST_SUITE_P(Values, Volume,
                         ::testing::Values(VolumeCase{0xFFFFFFFF, 32767, -32768, 32767, -32768},
                                           VolumeCase{0x00000000, 32767, -32768, 0, 0},
                                           VolumeCase{0x0000FFFF, 1000, 1000, 1000, 0},
                                           VolumeCase{0xFFFF0000, 1000, 1000, 0, 1000},
                                           VolumeCase{0x80008000, 32767, -32768, 16383, -16384},
                                           VolumeCase{0x1F002000, 30000, 30000, 3750, 3632}),
                         [](const auto& info) {
                             char name[16];
                             // "v" plus eight hex digits and the terminator fit in 16 bytes.
                             std::snprintf(name, sizeof name, "v%08X", info.param.volume);
                             return std::string(name);
                         });

TEST(Volume, MonoIsDuplicatedSoEachChannelCanBeScaled) {
    sound::WaveData mono;
    mono.channels = 1;
    mono.samples = {10, -20};
    std::vector<std::int16_t> stereo = sound::to_stereo(mono);
    EXPECT_EQ(stereo, (std::vector<std::int16_t>{10, 10, -20, -20}));
    // 0xFFFF0000 silences the left copy and keeps the right one, which a single mono sample could
    // not show.
    sound::apply_volume(stereo.data(), 2, 0xFFFF0000);
    EXPECT_EQ(stereo, (std::vector<std::int16_t>{0, 10, 0, -20}));
}

}  // namespace

// Seeded random pictures: the fast core must give the bytes of the literal rules (reference_gif), and
// every file it writes must read back, strictly and with giflib, as the expected colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "reference_gif.h"
#include "strict_reader.h"
#include "test_support.h"

namespace {

enum class Mix { FewColours, NearNeighbours, Noise, Runs };

std::vector<std::uint32_t> make_picture(std::mt19937& random, std::uint32_t w, std::uint32_t h, Mix mix) {
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    auto any = [&] { return std::uint32_t(random()) & 0xFFFFFF; };
    switch (mix) {
    case Mix::FewColours: {
        std::vector<std::uint32_t> set(1 + random() % 300);
        for (auto& c : set) c = any();
        for (auto& p : pixels) p = set[random() % set.size()];
        break;
    }
    case Mix::NearNeighbours: {
        // Base colours and rarer variants a little above them in colour value (red is its lowest byte),
        // in runs, so that a reduced picture still fits its output array.
        std::vector<std::uint32_t> base(200 + random() % 100);
        for (auto& c : base) c = any() & 0xFFF0F0;
        for (std::size_t j = 0; j < pixels.size();) {
            const std::uint32_t c = base[random() % base.size()];
            const std::uint32_t p = random() % 3 == 0 ? (c & 0x00FFFF) | std::uint32_t(random() % 40) << 16 : c;
            for (std::size_t run = 4 + random() % 12; run > 0 && j < pixels.size(); --run) pixels[j++] = p;
        }
        break;
    }
    case Mix::Noise:
        for (auto& p : pixels) p = any() | (random() % 4 == 0 ? 0x0F0F0F : 0);
        break;
    case Mix::Runs: {
        std::uint32_t c = any();
        for (auto& p : pixels) {
            if (random() % 16 == 0) c = any() & 0xF0F0F0;
            p = c;
        }
        break;
    }
    }
    return pixels;
}

}  // namespace

TEST(GifFuzz, CoreMatchesTheLiteralRulesAndDecodes) {
    std::mt19937 random(20240611);
    int successes = 0, reduced = 0;
    for (int round = 0; round < 3000; ++round) {
        const auto mix = static_cast<Mix>(round % 4);
        std::uint32_t w = 1 + random() % 48, h = 1 + random() % 48;
        if (mix == Mix::NearNeighbours) w += 48, h += 48;
        if (round % 10 == 0) (random() % 2 ? w : h) = 1;
        const bool interlaced = random() % 2;
        const auto pixels = make_picture(random, w, h, mix);
        SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h << " interlaced " << interlaced);

        const auto ref = reference::convert(pixels, w, h, interlaced);
        const auto got = support::encode(pixels, w, h, interlaced);
        ASSERT_EQ(got.status.number, ref.number);
        ASSERT_EQ(got.bmp_colors, ref.bmp_colors);
        ASSERT_EQ(got.singletons, ref.singletons);
        if (ref.number != 0)
            continue;
        ASSERT_EQ(got.file, ref.file);
        ++successes;
        reduced += ref.bmp_colors > 256;

        const auto gif = strict::read(got.file);
        ASSERT_EQ(gif.error, "");
        const auto decoded = support::decode_with_giflib(got.file);
        ASSERT_EQ(decoded.error, "");
        ASSERT_EQ(decoded.image_count, 1);
        ASSERT_EQ(decoded.extension_blocks, 0);
        ASSERT_FALSE(decoded.has_local_table);
        ASSERT_EQ(decoded.width, int(w));
        ASSERT_EQ(decoded.height, int(h));
        ASSERT_EQ(decoded.interlaced, ref.interlaced);
        // Each pixel shows its group's colour; the rows were stored in interlaced order when asked.
        std::vector<std::uint32_t> rows;
        for (const auto& [start, step] : ref.interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                                        : std::vector<std::pair<int, int>>{{0, 1}})
            for (std::uint32_t y = std::uint32_t(start); y < h; y += std::uint32_t(step)) rows.push_back(y);
        for (std::size_t stored = 0; stored < rows.size(); ++stored) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint32_t gdi = ref.palette[ref.indexes[stored * w + x]];
                const std::uint32_t rgb = (gdi & 0xFF) << 16 | (gdi & 0xFF00) | (gdi >> 16 & 0xFF);
                ASSERT_EQ(decoded.pixels[std::size_t(rows[stored]) * w + x], rgb);
            }
        }
    }
    // The mix must exercise the success path (and, through the reference, the failures).
    EXPECT_GT(successes, 500);
    EXPECT_GT(reduced, 20);
}

// Pictures long enough to restart the dictionary several times, at small and full palette sizes and
// with runs long enough to build long strings: the bytes must still be those of the literal rules.
TEST(GifFuzz, LongPicturesMatchTheLiteralRulesAcrossDictionaryRestarts) {
    struct Case { std::uint32_t w, h, colours, run; bool interlaced; };
    const Case cases[] = {
        {300, 200, 2, 1, false}, {256, 160, 16, 3, true}, {320, 240, 200, 4, false}, {400, 300, 256, 40, false},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " colours " << c.colours << " run " << c.run);
        std::vector<std::uint32_t> set(c.colours);
        for (std::uint32_t i = 0; i < c.colours; ++i) set[i] = (i % 16) * 16 << 8 | (i / 16) * 16;
        std::vector<std::uint32_t> pixels(std::size_t(c.w) * c.h);
        for (std::size_t j = 0; j < pixels.size();) {
            const std::uint32_t colour = set[random() % c.colours];
            for (std::uint32_t k = 1 + random() % c.run; k > 0 && j < pixels.size(); --k) pixels[j++] = colour;
        }
        const auto ref = reference::convert(pixels, c.w, c.h, c.interlaced);
        const auto got = support::encode(pixels, c.w, c.h, c.interlaced);
        ASSERT_EQ(ref.number, 0);
        ASSERT_EQ(got.status.number, 0);
        EXPECT_EQ(got.file, ref.file);
        const auto gif = strict::read(got.file);
        ASSERT_EQ(gif.error, "");
        const std::uint32_t clear_code = 1u << gif.min_code_size;
        EXPECT_GE(std::count_if(gif.codes.begin(), gif.codes.end(), [&](const auto& code) { return code.value == clear_code; }),
                  2)
            << "no restart";
    }
}

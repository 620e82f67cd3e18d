// The colour step and the writer on plain buffers: the byte examples, colour counting and adjustment,
// the merge rule, table sizes, sub-blocks and the dictionary reset.
#include <gtest/gtest.h>

#include <random>

#include "reference_gif.h"
#include "strict_reader.h"
#include "test_support.h"

using support::decode_with_giflib;
using support::encode;
using support::write_indexes;

namespace {

std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> out;
    for (int b : list) out.push_back(std::uint8_t(b));
    return out;
}

// Image data bytes (sub-block contents, length bytes removed) of a strictly read file.
std::vector<std::uint8_t> image_data(const std::vector<std::uint8_t>& file) {
    const auto gif = strict::read(file);
    EXPECT_EQ(gif.error, "");
    const std::size_t start = 13 + gif.table.size() + 11;
    std::vector<std::uint8_t> data;
    for (std::size_t at = start; file[at] != 0; at += file[at] + 1)
        data.insert(data.end(), file.begin() + std::ptrdiff_t(at + 1), file.begin() + std::ptrdiff_t(at + 1 + file[at]));
    return data;
}

// 0x00RRGGBB colours whose channels never end in F and whose colour values (blue weighing most) lie
// at least 256 apart: no two of them ever merge.
std::uint32_t far_colour(int i) { return std::uint32_t((i % 16) * 16) << 8 | std::uint32_t((i / 16) * 16); }

}  // namespace

// ---- the file layout, byte for byte --------------------------------------------------------------------

TEST(GifWriter, OnePixelFileIsExactlyThirtyFiveBytes) {
    const auto e = encode({0x123456}, 1, 1);
    ASSERT_EQ(e.status.number, 0);
    EXPECT_EQ(e.file, bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0xF0, 0, 0,  // screen
                             0x12, 0x34, 0x56, 0, 0, 0,                              // table: colour, black
                             0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 2,                  // image, m = 2
                             2, 0x44, 0x01, 0, 0x3B}));
}

TEST(GifWriter, ByteExamplesOfTheCoder) {
    struct Case {
        std::vector<std::uint8_t> indexes;
        std::uint32_t width, height;
        std::int32_t colours;
        std::vector<std::uint8_t> data;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 2, 2, 1, bytes({0x84, 0x51})},          // codes 4, 0, 6, 0, 5 at 3 bits
        {{0, 1, 0, 1, 0, 1}, 6, 1, 2, bytes({0x44, 0x6C, 0x05})},  // width grows once code 8 is given out
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file;
        ASSERT_EQ(write_indexes(c.indexes, c.width, c.height, c.colours, file).status.number, 0);
        EXPECT_EQ(image_data(file), c.data);
        const auto gif = strict::read(file);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.indexes, c.indexes);
    }
}

TEST(GifWriter, TableSizeAndMinimumCodeSizeFollowTheColourCount) {
    struct Case { std::int32_t colours; int size_field; int m; };
    const Case cases[] = {{1, 0, 2}, {2, 0, 2}, {3, 1, 2}, {4, 1, 2}, {5, 2, 3}, {8, 2, 3},
                          {9, 3, 4}, {16, 3, 4}, {17, 4, 5}, {32, 4, 5}, {33, 5, 6}, {64, 5, 6},
                          {65, 6, 7}, {128, 6, 7}, {129, 7, 8}, {256, 7, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        std::vector<std::uint8_t> indexes(64 * 64);
        for (std::size_t j = 0; j < indexes.size(); ++j) indexes[j] = std::uint8_t(j / 4 % c.colours);
        std::vector<std::uint8_t> file;
        ASSERT_EQ(write_indexes(indexes, 64, 64, c.colours, file).status.number, 0);
        const auto gif = strict::read(file);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.size_field, c.size_field);
        EXPECT_EQ(gif.min_code_size, c.m);
        EXPECT_EQ(gif.codes.front().value, 1u << c.m);  // clear code at width m + 1
        EXPECT_EQ(gif.codes.front().width, c.m + 1);
        // Entries beyond the colours are black.
        const std::size_t entries = gif.table.size() / 3;
        for (std::size_t i = std::size_t(c.colours); i < entries; ++i)
            EXPECT_EQ(gif.table[3 * i] | gif.table[3 * i + 1] | gif.table[3 * i + 2], 0) << i;
        EXPECT_EQ(gif.indexes, indexes);
    }
}

TEST(GifWriter, InterlaceChangesOnlyTheImageFlag) {
    std::vector<std::uint8_t> indexes(16 * 16);
    for (std::size_t j = 0; j < indexes.size(); ++j) indexes[j] = std::uint8_t(j * 7 % 5);
    std::vector<std::uint8_t> plain, interlaced;
    ASSERT_EQ(write_indexes(indexes, 16, 16, 5, plain, false).status.number, 0);
    ASSERT_EQ(write_indexes(indexes, 16, 16, 5, interlaced, true).status.number, 0);
    ASSERT_EQ(plain.size(), interlaced.size());
    const std::size_t flag = 22 + 3 * 8;
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(interlaced[i], i == flag ? 0x40 : plain[i]) << i;
}

TEST(GifWriter, SubBlocksSplitAt255AndEndWithOneTerminator) {
    // Search random rows for image data of exactly 255 and of 256 bytes.
    bool seen255 = false, seen256 = false;
    for (unsigned seed = 1; seed < 20 && !(seen255 && seen256); ++seed) {
        std::mt19937 random(seed);
        const std::int32_t colours = seed % 2 ? 16 : 3;
        std::vector<std::uint8_t> row(1200);
        for (auto& v : row) v = std::uint8_t(random() % colours);
        for (std::uint32_t w = 100; w <= 1200; ++w) {
            std::vector<std::uint8_t> indexes(row.begin(), row.begin() + w);
            std::vector<std::uint8_t> file;
            ASSERT_EQ(write_indexes(indexes, w, 1, colours, file).status.number, 0);
            const auto gif = strict::read(file);
            ASSERT_EQ(gif.error, "") << w;
            std::size_t total = 0;
            for (auto l : gif.sub_block_lengths) total += l;
            if (total == 255) {
                seen255 = true;
                EXPECT_EQ(gif.sub_block_lengths, bytes({255}));
                EXPECT_EQ(file[file.size() - 2], 0);
                EXPECT_EQ(file[file.size() - 3 - 255], 255);
            }
            if (total == 256) {
                seen256 = true;
                EXPECT_EQ(gif.sub_block_lengths, bytes({255, 1}));
            }
            if (total > 256)
                break;
        }
    }
    EXPECT_TRUE(seen255);
    EXPECT_TRUE(seen256);
}

TEST(GifWriter, DictionaryStartsAgainAfterCode4095) {
    // Noise over 16 colours gives out codes fast: several resets.
    std::mt19937 random(11);
    const std::uint32_t w = 200, h = 200;
    std::vector<std::uint8_t> indexes(w * h);
    for (auto& v : indexes) v = std::uint8_t(random() % 16);
    std::vector<std::uint8_t> file;
    ASSERT_EQ(write_indexes(indexes, w, h, 16, file).status.number, 0);
    const auto gif = strict::read(file);  // also checks a clear code follows every 4095
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.indexes, indexes);
    int resets = 0;
    for (std::size_t i = 1; i + 1 < gif.codes.size(); ++i) {
        if (gif.codes[i].value == 16) {
            ++resets;
            EXPECT_EQ(gif.codes[i].width, 12);
            EXPECT_EQ(gif.codes[i + 1].width, 5);
        }
    }
    EXPECT_GE(resets, 2);
    const auto decoded = decode_with_giflib(file);
    EXPECT_EQ(decoded.error, "");
}

TEST(GifWriter, AWriterKeptBetweenPicturesWritesWhatAFreshOneWrites) {
    // Table sizes up and down: codes that were strings of one picture are roots of the next.
    tessora::GifWriter kept;
    std::mt19937 random(5);
    for (const std::int32_t colours : {3, 64, 2, 200, 5, 16, 2, 256, 4}) {
        SCOPED_TRACE(colours);
        const std::uint32_t w = 90, h = 70;
        std::vector<std::uint8_t> indexes(w * h);
        for (std::size_t j = 0; j < indexes.size(); ++j)
            indexes[j] = std::uint8_t((j / 50 + (j % 7 == 0 ? random() : 0)) % colours);
        std::vector<std::uint8_t> fresh, reused;
        ASSERT_EQ(write_indexes(indexes, w, h, colours, fresh).status.number, 0);
        ASSERT_EQ(write_indexes(indexes, w, h, colours, reused, false, &kept).status.number, 0);
        EXPECT_EQ(reused, fresh);
        EXPECT_EQ(strict::read(reused).indexes, indexes);
    }
}

TEST(GifWriter, FileLargerThanPixelsPlus64FailsWithError9) {
    // 16 x 16 with 256 colours: the colour table alone is larger than 320 bytes.
    std::vector<std::uint32_t> pixels(256);
    for (int i = 0; i < 256; ++i) pixels[i] = far_colour(i);
    const auto e = encode(pixels, 16, 16);
    EXPECT_EQ(e.status.number, 9);
    EXPECT_STREQ(e.status.text, "Subscript out of range");
    EXPECT_EQ(e.gif_colors, 256);
}

// ---- counting colours ------------------------------------------------------------------------------------

TEST(ColourStep, ChannelsEndingInFRoundUpOneByOne) {
    struct Case { std::uint32_t pixel; std::uint8_t r, g, b; };
    const Case cases[] = {
        {0x3F3F3F, 0x40, 0x40, 0x40}, {0x0F0F0F, 0x10, 0x10, 0x10}, {0xFFFFFF, 0xFF, 0xFF, 0xFF},
        {0xFEFEFE, 0xFE, 0xFE, 0xFE}, {0xEF0000, 0xF0, 0x00, 0x00}, {0x00EF00, 0x00, 0xF0, 0x00},
        {0x0000EF, 0x00, 0x00, 0xF0}, {0x1FFF2F, 0x20, 0xFF, 0x30}, {0xF0F1FE, 0xF0, 0xF1, 0xFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        const auto e = encode({c.pixel}, 1, 1);
        ASSERT_EQ(e.status.number, 0);
        EXPECT_EQ(e.file[13], c.r);
        EXPECT_EQ(e.file[14], c.g);
        EXPECT_EQ(e.file[15], c.b);
    }
}

TEST(ColourStep, ColoursThatRoundTogetherCountOnce) {
    struct Case { std::uint32_t a, b; std::int32_t colours; };
    const Case cases[] = {{0x3F3F3F, 0x404040, 1}, {0x0F0F0F, 0x101010, 1}, {0xFFFFFF, 0xFEFEFE, 2}};
    for (const auto& c : cases) {
        const auto e = encode({c.a, c.b, c.a, c.b}, 2, 2);
        ASSERT_EQ(e.status.number, 0);
        EXPECT_EQ(e.bmp_colors, c.colours) << std::hex << c.a;
        EXPECT_EQ(e.gif_colors, c.colours);
    }
}

TEST(ColourStep, SingletonsCountColoursSeenOnce) {
    struct Case { std::vector<std::uint32_t> pixels; std::uint32_t w, h; std::int32_t colours, singletons; };
    const Case cases[] = {
        {{0x102030}, 1, 1, 1, 1},
        {std::vector<std::uint32_t>(9, 0x102030), 3, 3, 1, 0},
        {{0x000001, 0x000002, 0x000003, 0x000003}, 2, 2, 3, 2},
        {{0x000001, 0x000001, 0x000002, 0x000002}, 2, 2, 2, 0},
        // The top byte is not colour: a changed top byte is the same colour.
        {{0x01000001, 0x000001}, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        const auto e = encode(c.pixels, c.w, c.h);
        ASSERT_EQ(e.status.number, 0);
        EXPECT_EQ(e.bmp_colors, c.colours);
        EXPECT_EQ(e.singletons, c.singletons);
    }
}

TEST(ColourStep, PaletteFollowsFirstAppearanceInStoredOrder) {
    // 8 x 16, each row one colour: the palette lists the rows in the order they are stored.
    const std::uint32_t w = 8, h = 16;
    std::vector<std::uint32_t> pixels(w * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) pixels[y * w + x] = far_colour(int(y) + 1);
    for (const bool interlaced : {false, true}) {
        const auto e = encode(pixels, w, h, interlaced);
        ASSERT_EQ(e.status.number, 0);
        const auto gif = strict::read(e.file);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.interlaced, interlaced);
        const std::vector<std::uint32_t> rows =
            interlaced ? std::vector<std::uint32_t>{0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}
                       : std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::uint32_t c = far_colour(int(rows[i]) + 1);
            EXPECT_EQ(gif.table[3 * i + 1], (c >> 8) & 0xFF) << i;
            EXPECT_EQ(gif.table[3 * i + 2], c & 0xFF) << i;
            // The stored rows come in the same order, so index i fills stored row i.
            EXPECT_EQ(gif.indexes[i * w], i);
        }
        const auto decoded = decode_with_giflib(e.file);
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.pixels, pixels);
    }
}

TEST(ColourStep, PicturesLowerThanNineRowsAreNotInterlaced) {
    struct Case { std::uint32_t w, h; bool interlaced; };
    const Case cases[] = {{8, 8, false}, {8, 9, true}, {1, 40, false}, {40, 1, false}, {100, 8, false}};
    for (const auto& c : cases) {
        std::vector<std::uint32_t> pixels(c.w * c.h, 0x112233);
        const auto e = encode(pixels, c.w, c.h, true);
        ASSERT_EQ(e.status.number, 0);
        EXPECT_EQ(e.interlaced, c.interlaced) << c.w << "x" << c.h;
        EXPECT_EQ(strict::read(e.file).interlaced, c.interlaced);
    }
}

TEST(ColourStep, ATableKeptBetweenPicturesCountsAsAFreshOne) {
    // The server keeps one table for all its pictures: nothing of an earlier picture, an overflowing one
    // included, may leak into the numbering of the next.
    auto picture = [](std::uint32_t seed, std::uint32_t colours, std::size_t n) {
        std::mt19937 random(seed);
        std::vector<std::uint32_t> pixels(n);
        for (auto& p : pixels) p = far_colour(int(random() % colours));
        return pixels;
    };
    std::vector<std::uint32_t> overflow(182 * 182);
    for (std::uint32_t i = 0; i < overflow.size(); ++i) overflow[i] = i * 8 % 0xF00000 | 0x100000 * (i % 7);
    struct Case { std::vector<std::uint32_t> pixels; std::uint32_t w, h; std::int32_t result; };
    const Case cases[] = {
        {picture(1, 40, 600), 30, 20, 0}, {overflow, 182, 182, 6}, {picture(2, 60, 600), 20, 30, 0},
        {picture(1, 40, 600), 30, 20, 0},
    };
    tessora::ColourTable kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        tessora::ColourTable fresh;
        bool kept_interlaced = false, fresh_interlaced = false;
        const auto kept_status = kept.build(c.pixels.data(), c.w, c.h, kept_interlaced);
        const auto fresh_status = fresh.build(c.pixels.data(), c.w, c.h, fresh_interlaced);
        ASSERT_EQ(kept_status.number, c.result);
        ASSERT_EQ(fresh_status.number, c.result);
        EXPECT_EQ(kept.bmp_colors(), fresh.bmp_colors());
        EXPECT_EQ(kept.singletons(), fresh.singletons());
        if (!fresh_status.ok())
            continue;
        ASSERT_EQ(kept.gif_colors(), fresh.gif_colors());
        EXPECT_TRUE(std::equal(kept.palette().begin(), kept.palette().begin() + fresh.gif_colors(),
                               fresh.palette().begin()));
        EXPECT_TRUE(std::equal(kept.numbers(), kept.numbers() + c.w * c.h, fresh.numbers()));
    }
}

TEST(ColourStep, MoreThan32768ColoursOverflow) {
    // 182 x 182 = 33124 pixels, every one a colour of its own (no channel ends in F).
    const std::uint32_t side = 182;
    std::vector<std::uint32_t> pixels(side * side);
    for (std::uint32_t i = 0; i < pixels.size(); ++i) {
        auto digit = [](std::uint32_t v) { return v / 15 * 16 + v % 15; };  // 0..239 -> never xF
        pixels[i] = digit(i % 240) << 16 | digit(i / 240 % 240) << 8 | digit(i / 57600);
    }
    const auto e = encode(pixels, side, side);
    EXPECT_EQ(e.status.number, 6);
    EXPECT_STREQ(e.status.text, "Overflow");
    // Exactly 32768 colours still count.
    pixels.resize(32768);
    const auto fits = encode(pixels, 32768, 1);
    EXPECT_NE(fits.status.number, 6);
    EXPECT_EQ(fits.bmp_colors, 32768);
}

// ---- reducing to 256 colours -----------------------------------------------------------------------------

namespace {

// 256 far-apart colours on a 64 x 64 picture, each in one run of 16 pixels.
std::vector<std::uint32_t> base_picture() {
    std::vector<std::uint32_t> pixels(64 * 64);
    for (std::size_t j = 0; j < pixels.size(); ++j) pixels[j] = far_colour(int(j / 16));
    return pixels;
}

}  // namespace

TEST(ColourReduction, ColoursFarApartCannotMerge) {
    auto pixels = base_picture();
    pixels[0] = far_colour(256);  // a 257th colour, still far from all others
    const auto e = encode(pixels, 64, 64);
    EXPECT_EQ(e.status.number, -2147220490);
    EXPECT_STREQ(e.status.text, "Color Compression Failure - Picture too complicated");
    EXPECT_EQ(e.bmp_colors, 257);
}

TEST(ColourReduction, OneCloseRareColourMergesIntoItsNeighbour) {
    // A colour 8 above far_colour(5) in colour value (red is the lowest byte of the value).
    const std::uint32_t neighbour = far_colour(5), close = neighbour | 0x080000;
    struct Case { int close_pixels; std::uint32_t group_colour; };
    // The group takes its more frequent member; on a tie, the one first in value order.
    const Case cases[] = {{17, close}, {16, neighbour}, {15, neighbour}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close_pixels);
        auto pixels = base_picture();
        // far_colour(5) has 16 pixels; the close colour takes the first pixel of other colours' runs.
        for (int k = 0; k < c.close_pixels; ++k) pixels[std::size_t(10 + k) * 16] = close;
        const auto e = encode(pixels, 64, 64);
        ASSERT_EQ(e.status.number, 0);
        EXPECT_EQ(e.bmp_colors, 257);
        EXPECT_EQ(e.gif_colors, 256);
        const auto decoded = decode_with_giflib(e.file);
        ASSERT_EQ(decoded.error, "");
        for (std::size_t j = 0; j < pixels.size(); ++j) {
            const bool in_group = pixels[j] == close || pixels[j] == neighbour;
            EXPECT_EQ(decoded.pixels[j], in_group ? c.group_colour : pixels[j]) << j;
        }
        // After a reduction the palette is in ascending colour value (blue, green, red).
        const auto gif = strict::read(e.file);
        for (int i = 1; i < 256; ++i) {
            auto value = [&](int k) { return gif.table[3 * k] | gif.table[3 * k + 1] << 8 | gif.table[3 * k + 2] << 16; };
            EXPECT_LT(value(i - 1), value(i));
        }
    }
}

TEST(ColourReduction, RarerColoursMergeInEarlierPasses) {
    // Two close colours, one merge needed: a colour of 55 pixels early in value order waits for the
    // threshold 60, so the later colour of 10 pixels merges in the first pass.
    const std::uint32_t w = 64, h = 64;
    std::vector<std::uint32_t> pixels(w * h);
    for (std::size_t j = 0; j < pixels.size(); ++j) pixels[j] = far_colour(int(j % 256));
    const std::uint32_t early = far_colour(0) | 0x100000, late = far_colour(200) | 0x100000;
    for (int k = 0; k < 55; ++k) pixels[std::size_t(k) * 3] = early;
    for (int k = 0; k < 10; ++k) pixels[std::size_t(k) * 3 + 1000] = late;
    const auto e = encode(pixels, w, h);
    ASSERT_EQ(e.status.number, 0);
    EXPECT_EQ(e.bmp_colors, 258);
    const auto gif_e = decode_with_giflib(e.file);
    ASSERT_EQ(gif_e.error, "");
    EXPECT_EQ(gif_e.pixels[0], early);                  // kept
    EXPECT_EQ(gif_e.pixels[1000], far_colour(200));  // merged into its more frequent neighbour
    const auto ref = reference::convert(pixels, w, h, false);
    EXPECT_EQ(e.file, ref.file);
}

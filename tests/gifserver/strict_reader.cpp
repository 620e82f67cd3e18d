/*
 * Checks a byte vector against the single-image GIF89a layout and stops at the first deviation,
 * returning a Gif whose error names it along with whatever fields were read before that point.
 * read walks the header, screen descriptor, global table and image descriptor at fixed and
 * computed offsets, joins the sub-block payloads into one buffer and checks the trailer, and only
 * then passes that buffer to decode. decode reads codes through Bits and rebuilds the encoder's
 * dictionary code by code, so every code must arrive at exactly the width that the encoder's own
 * counter implies.
 */
#include "strict_reader.h"

namespace strict {

namespace {

// Reads the buffer as one bit stream, lowest bit of each byte first, which is how GIF packs its
// codes.
struct Bits {
    const std::vector<std::uint8_t>& data;
    std::size_t bit = 0;
    bool take(int width, std::uint32_t* out) {
        // A field that would run past the last byte is refused before the cursor moves: with 3
        // bytes (24 bits) and bit at 20, a 5-bit take fails.
        if (bit + std::size_t(width) > data.size() * 8)
            return false;
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i, ++bit)
            v |= std::uint32_t(data[bit / 8] >> (bit % 8) & 1) << i;
        *out = v;
        return true;
    }
};

std::string decode(const std::vector<std::uint8_t>& data, Gif& g) {
    const std::size_t pixels = std::size_t(g.width) * g.height;
    const int m = g.min_code_size;
    // With m = 2 the clear code is 4, the end code 5 and the first free code 6.
    const std::uint32_t clear = 1u << m, end = clear + 1, first = clear + 2;
    Bits bits{data};
    std::vector<std::vector<std::uint8_t>> table(4096);
    int width = m + 1;
    std::uint32_t next = first;   // the next code the encoder gives out
    std::uint32_t pending = 0;    // code given out whose last index comes with the next code (0: none)
    bool expect_clear = false;    // the encoder gave out 4095
    std::vector<std::uint8_t> previous;
    std::uint32_t code;
    if (!bits.take(width, &code) || code != clear)
        return "image data does not start with a clear code";
    g.codes.push_back({code, width});
    for (;;) {
        if (!bits.take(width, &code))
            return "image data ends without an end code";
        g.codes.push_back({code, width});
        // Once code 4095 has been given out the table is full, so only a clear code may follow.
        if (expect_clear) {
            if (code != clear)
                return "no clear code after code 4095 was given out";
            expect_clear = false;
        }
        // A clear resets only the counters; old table entries stay but cannot be reached, since
        // only codes below next are looked up and each is rewritten when next hands it out again.
        if (code == clear) {
            width = m + 1;
            next = first;
            pending = 0;
            continue;
        }
        if (code == end) {
            if (g.indexes.size() != pixels)
                return "end code before every pixel was decoded";
            break;
        }
        std::vector<std::uint8_t> string;
        if (code < clear) {
            string = {std::uint8_t(code)};
        } else if (pending != 0 && code == pending) {
            string = previous;  // the string being defined: its last index is its own first
            string.push_back(previous[0]);
        } else if (code >= first && code < next) {
            string = table[code];
        } else {
            return "code " + std::to_string(code) + " not yet defined";
        }
        // Completes the entry given out on the previous step with the first index of the current
        // string.
        if (pending != 0) {
            table[pending].push_back(string[0]);
            pending = 0;
        }
        g.indexes.insert(g.indexes.end(), string.begin(), string.end());
        if (g.indexes.size() > pixels)
            return "more pixels than the image holds";
        previous = string;
        if (g.indexes.size() == pixels)
            continue;  // the last code: the encoder gives out nothing more, the end code keeps this width
        // The encoder gave the next code to this string plus the first index of the next one.
        const std::uint32_t c = next++;
        table[c] = string;
        pending = c;
        if (c == 4095)
            expect_clear = true;
        else if (c > (1u << width) - 1)
            ++width;
    }
    // Every data byte must be covered by the bits read, rounded up to whole bytes.
    const std::size_t used_bytes = (bits.bit + 7) / 8;
    if (used_bytes != data.size())
        return "bytes after the end code";
    for (std::size_t b = bits.bit; b < used_bytes * 8; ++b)
        if (data[b / 8] >> (b % 8) & 1)
            return "padding bits are not zero";
    return {};
}

}  // namespace

Gif read(const std::vector<std::uint8_t>& f) {
    Gif g;
    auto fail = [&](std::string why) {
        g.error = std::move(why);
        return g;
    };
    // 13 bytes cover the 6-byte signature and the 7-byte screen descriptor.
    if (f.size() < 13 || std::string(f.begin(), f.begin() + 6) != "GIF89a")
        return fail("no GIF89a header");
    auto u16 = [&](std::size_t at) { return std::uint32_t(f[at] | f[at + 1] << 8); };
    g.width = u16(6);
    g.height = u16(8);
    if ((f[10] & 0xF8) != 0xF0)
        return fail("packed screen byte is not 0xF0 plus the size field");
    g.size_field = f[10] & 7;
    if (f[11] != 0 || f[12] != 0)
        return fail("background index or aspect ratio is not 0");
    // entries = 2^(size_field + 1): a size field of 3 gives 16 entries, so 48 table bytes.
    const std::size_t entries = std::size_t(2) << g.size_field;
    std::size_t at = 13 + 3 * entries;
    if (f.size() < at + 11)
        return fail("file cut short before the image");
    g.table.assign(f.begin() + 13, f.begin() + std::ptrdiff_t(at));
    if (f[at] != 0x2C || u16(at + 1) != 0 || u16(at + 3) != 0 || u16(at + 5) != g.width || u16(at + 7) != g.height)
        return fail("image descriptor does not match the screen");
    if (f[at + 9] != 0x00 && f[at + 9] != 0x40)
        return fail("image flags other than interlace");
    g.interlaced = f[at + 9] == 0x40;
    g.min_code_size = f[at + 10];
    // The minimum code size is the size field plus one but never below 2: field 0 (2 entries)
    // gives 2, field 7 (256 entries) gives 8.
    const int expected_m = g.size_field < 1 ? 2 : g.size_field + 1;
    if (g.min_code_size != expected_m)
        return fail("minimum code size does not follow the table size");
    at += 11;
    std::vector<std::uint8_t> data;
    for (;;) {
        if (at >= f.size())
            return fail("sub-blocks run past the end");
        const std::uint8_t length = f[at++];
        if (length == 0)
            break;
        // A block's length is judged only when another non-empty block follows it, so the last
        // block may be short.
        if (!g.sub_block_lengths.empty() && g.sub_block_lengths.back() != 255)
            return fail("a sub-block shorter than 255 bytes is not the last");
        g.sub_block_lengths.push_back(length);
        if (at + length > f.size())
            return fail("sub-block cut short");
        data.insert(data.end(), f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    if (at + 1 != f.size() || f[at] != 0x3B)
        return fail("the trailer is not the last byte");
    if (std::string why = decode(data, g); !why.empty())
        return fail(why);
    return g;
}

}  // namespace strict

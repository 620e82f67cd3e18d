/*
 * Computes, step by step, the GIF bytes and colour counts that the fast encoder must match for a
 * picture. convert runs colour_step, which numbers the colours in stored row order through a hash
 * table and counts them and the singletons. With more than 256 colours, colour_step also sorts
 * them by key and merges close, rare ones into 256 groups. convert then maps each pixel to its
 * group, writes the header, global colour table and image descriptor into a Writer, and lzw packs
 * the group indexes into sub-blocks. The Writer's array has a fixed size, so a file that outgrows
 * it gives result 9 and no bytes.
 */
#include "reference_gif.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace reference {

namespace {

constexpr std::int32_t kOverflow = 6;
constexpr std::int32_t kSubscript = 9;
// 0x800403F6 read as a signed 32-bit number, -2147220490.
constexpr std::int32_t kTooComplicated = std::int32_t(0x800403F6u);

// The rules' work arrays, zeroed for every picture. One set is kept per thread: allocating 2 MB afresh for
// each of thousands of small pictures spent most of a fuzz run in page faults.
struct Colours {
    std::vector<std::uint32_t> palette = std::vector<std::uint32_t>(65536);
    std::vector<std::int32_t> key = std::vector<std::int32_t>(65536);
    std::vector<std::int32_t> before = std::vector<std::int32_t>(65536);
    std::vector<std::int32_t> sorted_pos = std::vector<std::int32_t>(65536);
    std::vector<std::int32_t> group = std::vector<std::int32_t>(65536);
    std::vector<std::int32_t> count = std::vector<std::int32_t>(65536);
    std::vector<std::uint32_t> hash_key = std::vector<std::uint32_t>(65536);
    std::vector<std::int32_t> hash_num = std::vector<std::int32_t>(65536);

    // A zero hash_key marks an empty slot, which is why keys are stored as colour + 1.
    void clear() {
        for (auto* v : {&palette, &hash_key}) std::fill(v->begin(), v->end(), 0u);
        for (auto* v : {&key, &before, &sorted_pos, &group, &count, &hash_num}) std::fill(v->begin(), v->end(), 0);
    }
};

// Raises each channel whose low nibble is F by one unless its high nibble is F too: 0x3F becomes
// 0x40, 0x0F becomes 0x10 and 0xFF stays, so no carry leaves the byte.
std::uint32_t adjust(std::uint32_t p) {
    std::uint32_t q = 0;
    for (int s = 0; s < 24; s += 8) {
        std::uint32_t c = (p >> s) & 0xFF;
        const std::uint32_t lo = c & 0xF, hi = c >> 4;
        if (lo == 0xF && hi != 0xF)
            c += 1;
        q |= c << s;
    }
    return q;
}

std::int32_t colour_step(const std::vector<std::uint32_t>& pixels, std::uint32_t w, std::uint32_t h, Result& r,
                         Colours& c, std::vector<std::int16_t>& index) {
    // convert already required 8 rows, so interlacing needs at least 9.
    if (h < 9)
        r.interlaced = false;
    std::vector<std::uint32_t> rows;
    // Interlaced rows are visited in the four GIF passes; for h = 9 the order is 0, 8, 4, 2, 6, 1,
    // 3, 5, 7.
    if (r.interlaced) {
        for (std::uint32_t y = 0; y < h; y += 8) rows.push_back(y);
        for (std::uint32_t y = 4; y < h; y += 8) rows.push_back(y);
        for (std::uint32_t y = 2; y < h; y += 4) rows.push_back(y);
        for (std::uint32_t y = 1; y < h; y += 2) rows.push_back(y);
    } else {
        for (std::uint32_t y = 0; y < h; ++y) rows.push_back(y);
    }
    auto& hash_key = c.hash_key;
    auto& hash_num = c.hash_num;
    // -1 matches no 24-bit pixel, so the first pixel is always looked up; a run of equal pixels
    // reuses n without hashing.
    std::int64_t last_value = -1;
    std::int32_t n = 0;
    index.assign(std::size_t(w) * h + 1, 0);
    std::size_t j = 0;
    for (std::uint32_t y : rows) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * w + x];
            if (std::int64_t(p) != last_value) {
                last_value = p;
                const std::uint32_t q = adjust(p);
                const std::uint32_t red = q >> 16 & 0xFF, green = q >> 8 & 0xFF, blue = q & 0xFF;
                // The slot comes from the top five bits of each channel: q = 0x804020 gives 4 +
                // 8*32 + 16*1024 = 16644. A slot taken by another key moves the search on one slot
                // at a time.
                std::uint32_t slot = (blue >> 3) + ((green >> 3) << 5) + ((red >> 3) << 10);
                while (hash_key[slot] != 0 && hash_key[slot] != q + 1)
                    ++slot;
                if (hash_key[slot] == q + 1) {
                    n = hash_num[slot];
                } else {
                    hash_key[slot] = q + 1;
                    n = r.bmp_colors++;
                    hash_num[slot] = n;
                    // Palette entries and keys hold blue in the high byte and red in the low byte,
                    // so sorting orders colours by blue, then green, then red.
                    const std::uint32_t gdi = red | green << 8 | blue << 16;
                    c.palette[n] = gdi;
                    c.key[n] = std::int32_t(gdi);
                    c.before[n] = c.sorted_pos[n] = c.group[n] = n;
                }
            }
            // singletons counts colours seen exactly once: the first sighting adds one and the
            // second takes it back.
            if (++c.count[n] == 1)
                ++r.singletons;
            else if (c.count[n] == 2)
                --r.singletons;
            // Checked after counting, so the colour numbered 32768 leaves bmp_colors at 32769 and
            // is never stored in the 16-bit index.
            if (n >= 32768)
                return kOverflow;
            index[j++] = std::int16_t(n);
        }
    }
    if (r.bmp_colors <= 256) {
        r.gif_colors = r.bmp_colors;
        return 0;
    }
    const std::int32_t last = r.bmp_colors - 1;
    std::int32_t g = 0;
    // A Shell sort on key that carries count and first-seen number along. Gaps grow as 1, 4, 13,
    // 40, 121, 364 until one passes last, then each pass divides by three with rounding. For 257
    // colours the passes use 121, 40, 13, 4 and 1, and the final gap of 0 changes nothing.
    while (g <= last)
        g = 3 * g + 1;
    do {
        g = std::int32_t(std::lround(g / 3.0));
        for (std::int32_t i = g; i <= last; ++i) {
            const std::int32_t k = c.key[i], cnt = c.count[i], b = c.before[i];
            std::int32_t at = i;
            while (g > 0 && at - g >= 0 && c.key[at - g] > k) {
                c.key[at] = c.key[at - g];
                c.count[at] = c.count[at - g];
                c.before[at] = c.before[at - g];
                at -= g;
            }
            c.key[at] = k;
            c.count[at] = cnt;
            c.before[at] = b;
        }
    } while (g != 0);
    // Inverts the permutation, so sorted_pos maps a first-seen number to its place in key order.
    for (std::int32_t i = 0; i <= last; ++i)
        c.sorted_pos[c.before[i]] = i;
    std::vector<bool> merged(65536, false);
    std::int32_t remaining = r.bmp_colors;
    // Each pass marks colours within 32 of the previous key that appear at most t times, stopping
    // at exactly 256 left. t rises by 10 from 50, and reaching 1000 fails the picture.
    for (std::int32_t t = 50;; t += 10) {
        if (t >= 1000)
            return kTooComplicated;
        // Starting at 1 leaves the first colour in key order unmarked, so group 0 always exists.
        for (std::int32_t i = 1; i <= last && remaining > 256; ++i) {
            if (!merged[i] && c.key[i] - c.key[i - 1] <= 32 && c.count[i] <= t) {
                merged[i] = true;
                --remaining;
            }
        }
        if (remaining == 256)
            break;
    }
    // Walks key order: an unmarked colour opens a group, marked ones join the group before them,
    // and each group takes its most frequent member's colour, the earlier one on ties.
    std::int32_t grp = -1, best = 0;
    for (std::int32_t i = 0; i <= last; ++i) {
        if (!merged[i]) {
            ++grp;
            best = c.count[i];
            c.palette[grp] = std::uint32_t(c.key[i]);
        } else if (c.count[i] > best) {
            best = c.count[i];
            c.palette[grp] = std::uint32_t(c.key[i]);
        }
        c.group[i] = grp;
    }
    r.gif_colors = grp + 1;
    return 0;
}

struct Writer {
    std::vector<std::uint8_t> buf;
    std::size_t pos = 0;
    bool overflow = false;
    std::size_t block_at = 0;
    int fill = 0;
    std::uint64_t acc = 0;
    int bits = 0;

    void put(std::uint8_t b) {
        // Past the end of the fixed array nothing is written; overflow is recorded instead, and
        // convert reports it once the file is done.
        if (pos >= buf.size()) {
            overflow = true;
            return;
        }
        buf[pos++] = b;
    }
    // Data goes out in sub-blocks of at most 255 bytes: a length byte is reserved at the start of
    // each block and set to 255 when the block fills, while convert patches a partial last block.
    void data(std::uint8_t b) {
        if (fill == 0) {
            block_at = pos;
            put(0);
        }
        put(b);
        if (++fill == 255) {
            if (block_at < buf.size()) buf[block_at] = 255;
            fill = 0;
        }
    }
    // Codes are packed least significant bit first, and whole bytes leave as soon as eight bits
    // are waiting.
    void code(std::uint32_t c, int width) {
        acc |= std::uint64_t(c) << bits;
        bits += width;
        while (bits >= 8) {
            data(std::uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
};

// Expects at least one pixel. Codes below clear are single pixels and new strings start at clear +
// 2. A longer string is found by hashing the previous hash with the new pixel, following chains
// through slot_link into the overflow slots from 16384, and comparing contents.
void lzw(const std::vector<std::uint8_t>& px, int m, Writer& out) {
    const std::uint32_t clear = 1u << m, end = clear + 1, first = clear + 2;
    std::vector<std::vector<std::uint8_t>> strings(4096);
    std::vector<std::uint32_t> slot_code(20480, 0), slot_link(20480, 0);
    std::uint32_t next_overflow = 16384;
    int width = m + 1;
    std::uint32_t next = first;
    out.code(clear, width);
    std::vector<std::uint8_t> cur{px[0]};
    std::uint32_t cur_code = px[0], cur_hash = px[0];
    auto string_of = [&](std::uint32_t code) {
        return code < clear ? std::vector<std::uint8_t>{std::uint8_t(code)} : strings[code];
    };
    for (std::size_t j = 1; j < px.size(); ++j) {
        const std::uint8_t k = px[j];
        std::vector<std::uint8_t> longer = cur;
        longer.push_back(k);
        const std::uint32_t hash = ((cur_hash + k) * 23 + 11) & 0x3FFF;
        std::uint32_t s = hash;
        std::uint32_t found = 0;
        while (slot_code[s] != 0) {
            if (string_of(slot_code[s]) == longer) {
                found = slot_code[s];
                break;
            }
            s = slot_link[s];
        }
        if (found) {
            cur = longer;
            cur_code = found;
            cur_hash = hash;
            continue;
        }
        out.code(cur_code, width);
        const std::uint32_t c = next++;
        strings[c] = longer;
        slot_code[s] = c;
        slot_link[s] = next_overflow;
        // The slot that now ends the chain is emptied before use, because a restart clears only
        // the 16384 head slots.
        slot_code[next_overflow] = 0;
        ++next_overflow;
        cur = {k};
        cur_code = k;
        cur_hash = k;
        // Code 4095 fills the dictionary, so a clear code at the current width restarts at m + 1
        // bits with empty heads.
        if (c == 4095) {
            out.code(clear, width);
            width = m + 1;
            next = first;
            for (int b = 0; b < 16384; ++b) slot_code[b] = 0;
            next_overflow = 16384;
        } else if (c > (1u << width) - 1) {
            ++width;
        }
    }
    out.code(cur_code, width);
    out.code(end, width);
    // Leftover bits go out as one last, zero-padded byte.
    if (out.bits > 0)
        out.data(std::uint8_t(out.acc));
}

}  // namespace

Result convert(const std::vector<std::uint32_t>& pixels, std::uint32_t w, std::uint32_t h, bool interlaced) {
    Result r;
    r.interlaced = interlaced && w >= 8 && h >= 8;
    thread_local Colours c;
    c.clear();
    std::vector<std::int16_t> index;
    r.number = colour_step(pixels, w, h, r, c, index);
    if (r.number != 0)
        return r;
    r.palette.assign(c.palette.begin(), c.palette.begin() + r.gif_colors);
    // Each pixel's number goes through its sorted position to its group. With 256 colours or
    // fewer, both maps are the identity, so the first-seen number is the index.
    for (std::size_t j = 0; j < std::size_t(w) * h; ++j)
        r.indexes.push_back(std::uint8_t(c.group[c.sorted_pos[index[j]]]));

    // a is the table size exponent: 16 colours give a = 3 and 16 entries, while 5 colours give a =
    // 2 and 8 entries, 3 of them zero. m is never below 2.
    int a = 0;
    const std::int32_t gc = r.gif_colors;
    if (gc <= 2) a = 0;
    else if (gc <= 4) a = 1;
    else if (gc <= 8) a = 2;
    else if (gc <= 16) a = 3;
    else if (gc <= 32) a = 4;
    else if (gc <= 64) a = 5;
    else if (gc <= 128) a = 6;
    else a = 7;
    const int entries = 2 << a;
    const int m = a < 2 ? 2 : a + 1;
    Writer out;
    // One byte per pixel plus 64: a 16x16 picture with 256 colours needs 13 + 768 bytes before any
    // pixel data, so it fails with 9.
    out.buf.assign(std::size_t(w) * h + 64, 0);
    for (char ch : std::string_view("GIF89a")) out.put(std::uint8_t(ch));
    out.put(w & 0xFF); out.put(w >> 8 & 0xFF); out.put(h & 0xFF); out.put(h >> 8 & 0xFF);
    // 0xF0 + a flags a global colour table of 2 << a entries; background index and aspect are both
    // 0.
    out.put(std::uint8_t(0xF0 + a)); out.put(0); out.put(0);
    for (int i = 0; i < entries; ++i) {
        const std::uint32_t col = i < gc ? c.palette[i] : 0;
        // Palette words hold red in the low byte, so entries are written red, green, blue.
        out.put(col & 0xFF); out.put(col >> 8 & 0xFF); out.put(col >> 16 & 0xFF);
    }
    out.put(0x2C); out.put(0); out.put(0); out.put(0); out.put(0);
    out.put(w & 0xFF); out.put(w >> 8 & 0xFF); out.put(h & 0xFF); out.put(h >> 8 & 0xFF);
    // 0x40 is the interlace flag; no local table follows.
    out.put(r.interlaced ? 0x40 : 0);
    out.put(std::uint8_t(m));
    lzw(r.indexes, m, out);
    if (out.fill > 0 && out.block_at < out.buf.size())
        out.buf[out.block_at] = std::uint8_t(out.fill);
    out.put(0);
    out.put(0x3B);
    // The counts and gif_colors are already set, but no file is returned.
    if (out.overflow) {
        r.number = kSubscript;
        return r;
    }
    out.buf.resize(out.pos);
    r.file = std::move(out.buf);
    return r;
}

}  // namespace reference

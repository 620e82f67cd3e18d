#include "gif_writer.h"

#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

namespace tessora {

namespace {

constexpr std::uint32_t kMaxCode = 4095;
constexpr int kMaxCodeWidth = 12;
constexpr int kSubBlockMax = 255;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kInterlaceFlag = 0x40;
constexpr std::uint8_t kGlobalTableFlags = 0xF0;  // table present, colour resolution 7, not sorted
// Packed image data above this size is not kept for the next picture.
constexpr std::size_t kKeptPackedBytes = std::size_t(2048) * 2048;

// Every byte outside the image data goes through here, within the fixed buffer's bound.
class ByteSink {
public:
    ByteSink(std::uint8_t* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    bool put(std::uint8_t byte) {
        if (pos_ >= capacity_)
            return false;
        out_[pos_++] = byte;
        return true;
    }
    bool put16(std::uint32_t value) { return put(std::uint8_t(value)) && put(std::uint8_t(value >> 8)); }

    // The packed image data as 255-byte sub-blocks and the terminator, a block at a time; fails without
    // writing when they do not all fit.
    bool put_sub_blocks(const std::uint8_t* data, std::size_t length) {
        const std::size_t blocks = (length + kSubBlockMax - 1) / kSubBlockMax;
        if (length + blocks + 1 > room())
            return false;
        for (; length > 0;) {
            const std::size_t block = std::min<std::size_t>(length, kSubBlockMax);
            out_[pos_++] = std::uint8_t(block);
            std::memcpy(out_ + pos_, data, block);
            pos_ += block;
            data += block;
            length -= block;
        }
        out_[pos_++] = 0;
        return true;
    }
    // Room left for the image data: its sub-blocks can never hold more packed bytes than this.
    std::size_t room() const { return capacity_ - pos_; }
    std::size_t length() const { return pos_; }

private:
    std::uint8_t* out_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
};

// Least significant bit first, into a scratch buffer of packed bytes. Each code stores the whole 64-bit
// accumulator and keeps only the bits of a partial byte, so there is no loop and no branch per byte. The
// coder checks the limit after every code but a clear code, so two stores of 8 bytes may start past a
// passed check, each at most 2 bytes further on: the scratch buffer has that much room past its limit.
constexpr std::size_t kPackSlack = 16;

class BitPacker {
public:
    BitPacker(std::uint8_t* out, std::size_t limit) : out_(out), end_(out + limit) {}

    void emit(std::uint32_t code, int width) {
        bits_ |= std::uint64_t(code) << pending_;
        pending_ += width;
        std::memcpy(out_, &bits_, sizeof bits_);  // little-endian: the low byte is the first
        out_ += pending_ >> 3;
        bits_ >>= pending_ & ~7;
        pending_ &= 7;
    }
    // False once the packed bytes exceed the limit: the image data cannot fit in the file.
    bool fits() const { return out_ <= end_; }
    // The last byte filled up with zero bits; returns the end of the packed bytes.
    std::uint8_t* finish() {
        if (pending_ > 0)
            *out_++ = std::uint8_t(bits_);
        pending_ = 0;
        bits_ = 0;
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint8_t* end_;
    std::uint64_t bits_ = 0;
    int pending_ = 0;
};

}  // namespace

// The dictionary as a map from (prefix code, index) to code: a string is only ever looked up as a known
// string followed by one index, so this finds exactly the strings a whole-string table would.
// An open-addressing hash table of 32-bit entries, (prefix << 8 | index) << 12 | code: 64 KiB that stay
// in the nearest caches, where a direct table of children per code spans up to 2 MiB. The lookup per
// pixel is one load, rarely two.
class Dictionary {
public:
    static constexpr int kSlotBits = 14;  // 16384 slots for at most 4094 strings: short probe runs
    static constexpr std::uint32_t kSlots = 1u << kSlotBits;
    // An all-ones entry would be code 4095 for prefix 4095 and index 255; code 4095 is never stored
    // (the table starts again as soon as it is given out), so it marks a free slot.
    static constexpr std::uint32_t kFree = ~0u;
    static constexpr int kCodeBits = kMaxCodeWidth;
    // Consecutive prefix codes lie this many slots apart, so the codes of one index cover the whole table.
    static constexpr std::uint32_t kPrefixSpread = kSlots >> kMaxCodeWidth;

    void clear() { std::fill(std::begin(slots_), std::end(slots_), kFree); }

    // A view for the coding loop, so that nothing is reloaded through `this` per pixel.
    struct View {
        std::uint32_t* slots;

        static std::uint32_t key(std::uint32_t prefix, std::uint32_t index) { return prefix << 8 | index; }
        // The index's share of the home slot, worked out apart from the prefix: the prefix comes out of
        // the previous lookup, so only a multiply-free step lies between one lookup and the next.
        static std::uint32_t scatter(std::uint32_t index) { return (index * 0x9E3779B1u) >> (32 - kSlotBits); }
        static std::uint32_t home(std::uint32_t prefix, std::uint32_t scattered) {
            return (prefix * kPrefixSpread + scattered) & (kSlots - 1);
        }

        // Finds (prefix, index): true with its code in `code`, or false with `slot` left at the free slot
        // where it goes. Most lookups find their string in its home slot, so that path comes first.
        bool find(std::uint32_t prefix, std::uint32_t index, std::uint32_t& code, std::uint32_t& slot) const {
            const std::uint32_t wanted = key(prefix, index);
            for (slot = home(prefix, scatter(index));; slot = (slot + 1) & (kSlots - 1)) {
                const std::uint32_t entry = slots[slot];
                if (entry >> kCodeBits == wanted) [[likely]] {
                    code = entry & kMaxCode;
                    return true;
                }
                if (entry == kFree)
                    return false;
            }
        }
        void insert(std::uint32_t slot, std::uint32_t prefix, std::uint32_t index, std::uint32_t code) const {
            slots[slot] = key(prefix, index) << kCodeBits | code;
        }
    };
    View view() { return {slots_}; }

private:
    std::uint32_t slots_[kSlots];
};

namespace {

// Palette indexes straight from the colour numbers, or through the reduction's mapping.
struct SameIndex {
    std::uint32_t operator()(std::uint16_t number) const { return number; }
};
struct MappedIndex {
    const std::uint8_t* to_palette;
    std::uint32_t operator()(std::uint16_t number) const { return to_palette[number]; }
};

// Codes the pixels into `packed` (at least limit + kPackSlack bytes); the end of the packed bytes, or
// null when they exceed `limit`.
// Kept out of the writer's body so that the coding loop has the registers to itself.
template <typename IndexOf>
[[gnu::noinline]] std::uint8_t* compress(const GifImage& image, int m, std::uint8_t* packed, std::size_t limit, Dictionary& dictionary,
                       IndexOf index_of) {
    const std::uint32_t clear_code = 1u << m;
    const std::uint32_t end_code = clear_code + 1;
    const std::uint32_t first_code = clear_code + 2;
    const std::size_t n = std::size_t(image.width) * image.height;

    BitPacker bits(packed, limit);
    dictionary.clear();
    const Dictionary::View table = dictionary.view();
    int width = m + 1;
    std::uint32_t next_code = first_code;
    // The next code that needs one more bit.
    std::uint32_t widen_at = 1u << width;
    bits.emit(clear_code, width);
    if (n == 0) {
        bits.emit(end_code, width);
        return bits.fits() ? bits.finish() : nullptr;
    }

    const std::uint16_t* next = image.numbers;
    const std::uint16_t* const end = next + n;
    std::uint32_t current = index_of(*next++);
    while (next != end) {
        const std::uint32_t k = index_of(*next++);
        std::uint32_t code, slot;
        if (table.find(current, k, code, slot)) [[likely]] {
            current = code;
            continue;
        }
        bits.emit(current, width);
        if (!bits.fits())
            return nullptr;
        const std::uint32_t c = next_code++;
        if (c == kMaxCode) {
            // The last code is given out but never used: the table starts again.
            bits.emit(clear_code, width);
            width = m + 1;
            widen_at = 1u << width;
            next_code = first_code;
            dictionary.clear();
        } else {
            table.insert(slot, current, k, c);
            if (c == widen_at) {
                ++width;
                widen_at <<= 1;
            }
        }
        current = k;
    }
    // The end code goes out at the width of the last code, without widening in between.
    bits.emit(current, width);
    bits.emit(end_code, width);
    return bits.fits() ? bits.finish() : nullptr;
}

}  // namespace

int colour_table_size_field(std::int32_t colours) {
    int a = 0;
    while (a < 7 && (1 << (a + 1)) < colours)
        ++a;
    return a;
}

int min_code_size(std::int32_t colours) {
    const int a = colour_table_size_field(colours);
    return a < 1 ? 2 : a + 1;
}

GifWriter::GifWriter() : dictionary_(std::make_unique<Dictionary>()) {}
GifWriter::~GifWriter() = default;

WriteResult write_gif(const GifImage& image, std::uint8_t* out, std::size_t capacity) {
    return GifWriter().write(image, out, capacity);
}

WriteResult GifWriter::write(const GifImage& image, std::uint8_t* out, std::size_t capacity) {
    ByteSink sink(out, capacity);
    auto fail = [&] { return WriteResult{kStatusSubscript, sink.length()}; };
    const int a = colour_table_size_field(image.colours);
    const int entries = 1 << (a + 1);
    const int m = min_code_size(image.colours);

    for (const char c : {'G', 'I', 'F', '8', '9', 'a'})
        if (!sink.put(std::uint8_t(c)))
            return fail();
    if (!sink.put16(image.width) || !sink.put16(image.height) || !sink.put(std::uint8_t(kGlobalTableFlags + a)) ||
        !sink.put(0) || !sink.put(0))
        return fail();
    for (int i = 0; i < entries; ++i) {
        const std::uint32_t colour = i < image.colours ? image.palette[i] : 0;
        if (!sink.put(std::uint8_t(colour)) || !sink.put(std::uint8_t(colour >> 8)) ||
            !sink.put(std::uint8_t(colour >> 16)))
            return fail();
    }
    if (!sink.put(kImageSeparator) || !sink.put16(0) || !sink.put16(0) || !sink.put16(image.width) ||
        !sink.put16(image.height) || !sink.put(image.interlaced ? kInterlaceFlag : 0) || !sink.put(std::uint8_t(m)))
        return fail();

    // The packed data never exceeds its sub-blocks, so what is left of the buffer bounds it.
    const std::size_t limit = sink.room();
    if (packed_.size() < limit + kPackSlack)
        packed_.resize(limit + kPackSlack);
    std::uint8_t* packed = packed_.data();
    const std::uint8_t* end = image.to_palette
                                  ? compress(image, m, packed, limit, *dictionary_, MappedIndex{image.to_palette})
                                  : compress(image, m, packed, limit, *dictionary_, SameIndex{});
    const bool written = end && sink.put_sub_blocks(packed, std::size_t(end - packed)) && sink.put(kTrailer);
    if (packed_.size() > kKeptPackedBytes)
        packed_ = {};
    if (!written)
        return fail();
    return {kOk, sink.length()};
}

}  // namespace tessora

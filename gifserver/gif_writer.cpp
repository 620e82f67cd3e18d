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

// Every byte goes through here: the fixed buffer's bound, then the 255-byte sub-blocks of the image data.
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

    // Image data: a length byte is reserved when a sub-block opens and filled when it is full or closed.
    bool put_data(std::uint8_t byte) {
        if (block_fill_ == 0) {
            if (pos_ >= capacity_)
                return false;
            block_start_ = pos_++;
        }
        if (!put(byte))
            return false;
        if (++block_fill_ == kSubBlockMax) {
            out_[block_start_] = kSubBlockMax;
            block_fill_ = 0;
        }
        return true;
    }
    bool close_data() {
        if (block_fill_ > 0) {
            out_[block_start_] = std::uint8_t(block_fill_);
            block_fill_ = 0;
        }
        return put(0);
    }
    std::size_t length() const { return pos_; }

private:
    std::uint8_t* out_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
    std::size_t block_start_ = 0;
    int block_fill_ = 0;
};

// Least significant bit first; whole bytes leave the accumulator after each code.
class BitPacker {
public:
    explicit BitPacker(ByteSink& sink) : sink_(sink) {}

    bool emit(std::uint32_t code, int width) {
        bits_ |= std::uint64_t(code) << pending_;
        pending_ += width;
        while (pending_ >= 8) {
            if (!sink_.put_data(std::uint8_t(bits_)))
                return false;
            bits_ >>= 8;
            pending_ -= 8;
        }
        return true;
    }
    bool flush() { return pending_ == 0 || (pending_ = 0, sink_.put_data(std::uint8_t(bits_))); }

private:
    ByteSink& sink_;
    std::uint64_t bits_ = 0;
    int pending_ = 0;
};

}  // namespace

// The dictionary as a map from (prefix code, index) to code: a string is only ever looked up as a known
// string followed by one index, so this finds exactly the strings a whole-string table would.
// A direct table, one row of children per code, answers with one load; an entry is believed only when
// the code it names is live and was given to exactly this (prefix, index), so nothing is ever cleared:
// entries left from an earlier table or picture fail that test.
class Dictionary {
public:
    // Rows of 2^index_bits children per code. Given strings are forgotten: a code below the first of
    // this picture (a root of a picture with a larger table) must never look given.
    void start(int index_bits) {
        std::fill(std::begin(strings_), std::end(strings_), 0);
        index_bits_ = index_bits;
        const std::size_t size = std::size_t(kMaxCode + 1) << index_bits;
        if (children_.size() < size)
            children_.resize(size, 0);
    }

    // A view for the coding loop, so that nothing is reloaded through `this` per pixel.
    struct View {
        std::uint16_t* children;
        std::uint32_t* strings;
        int index_bits;

        std::uint32_t find(std::uint32_t prefix, std::uint32_t index, std::uint32_t live_below) const {
            const std::uint32_t code = children[prefix << index_bits | index];
            return code < live_below && strings[code] == (prefix << 8 | index) + 1 ? code : 0;
        }
        void insert(std::uint32_t prefix, std::uint32_t index, std::uint32_t code) const {
            children[prefix << index_bits | index] = static_cast<std::uint16_t>(code);
            strings[code] = (prefix << 8 | index) + 1;
        }
    };
    View view() { return {children_.data(), strings_, index_bits_}; }

private:
    int index_bits_ = 0;
    std::vector<std::uint16_t> children_;
    std::uint32_t strings_[kMaxCode + 1] = {};  // (prefix, index) + 1 of each given code; 0 for none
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

template <typename IndexOf>
bool compress(const GifImage& image, int m, ByteSink& sink, Dictionary& dictionary, IndexOf index_of) {
    const std::uint32_t clear_code = 1u << m;
    const std::uint32_t end_code = clear_code + 1;
    const std::uint32_t first_code = clear_code + 2;
    const std::size_t n = std::size_t(image.width) * image.height;

    BitPacker bits(sink);
    dictionary.start(m);  // palette indexes lie below 2^m
    const Dictionary::View table = dictionary.view();
    int width = m + 1;
    std::uint32_t next_code = first_code;
    if (!bits.emit(clear_code, width))
        return false;
    if (n == 0)
        return bits.emit(end_code, width) && bits.flush();

    const std::uint16_t* numbers = image.numbers;
    std::uint32_t current = index_of(numbers[0]);
    for (std::size_t j = 1; j < n; ++j) {
        const std::uint32_t k = index_of(numbers[j]);
        if (const std::uint32_t code = table.find(current, k, next_code)) {
            current = code;
            continue;
        }
        if (!bits.emit(current, width))
            return false;
        const std::uint32_t c = next_code++;
        table.insert(current, k, c);
        current = k;
        if (c == kMaxCode) {
            // The last code is given out but never used: the table starts again.
            if (!bits.emit(clear_code, width))
                return false;
            width = m + 1;
            next_code = first_code;
        } else if (c > (1u << width) - 1) {
            ++width;
        }
    }
    // The end code goes out at the width of the last code, without widening in between.
    return bits.emit(current, width) && bits.emit(end_code, width) && bits.flush();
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
    const bool coded = image.to_palette ? compress(image, m, sink, *dictionary_, MappedIndex{image.to_palette})
                                        : compress(image, m, sink, *dictionary_, SameIndex{});
    if (!coded || !sink.close_data() || !sink.put(kTrailer))
        return fail();
    return {kOk, sink.length()};
}

}  // namespace tessora

/*
 * Walks a GIF byte buffer block by block, without decoding pixels, to tell a whole file from one
 * that is no GIF, ends early, or holds a block it does not know. A Reader cursor skips the sizes
 * given by the header, the colour-table flags and the data sub-blocks, and fails as soon as a step
 * would pass the end. check_gif turns that failure into CutShort, and describe gives each result a
 * sentence.
 */
#include "platform/viewer/gif_check.h"

#include <cstring>

namespace viewer {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kScreenDescriptorSize = 7;
constexpr std::size_t kImageDescriptorSize = 9;  // after the separator byte
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kColorTableSizeMask = 0x07;

std::size_t color_table_bytes(std::uint8_t packed) {
    if (!(packed & kColorTableFlag)) return 0;
    // The low three bits n give 2^(n+1) entries of three bytes each: n = 0 gives 6 bytes, n = 7
    // gives 768.
    return 3u * (2u << (packed & kColorTableSizeMask));
}

// A cursor that knows when the data has run out.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;

    bool skip(std::size_t n) {
        // Written as size - pos so that pos + n cannot overflow; pos never passes size, so the
        // subtraction cannot wrap.
        if (size - pos < n) return false;
        pos += n;
        return true;
    }
    bool byte(std::uint8_t* out) {
        if (pos >= size) return false;
        *out = data[pos++];
        return true;
    }
    // Data sub-blocks: a length byte, that many bytes, until a zero length.
    bool sub_blocks() {
        for (;;) {
            std::uint8_t length = 0;
            if (!byte(&length)) return false;
            if (length == 0) return true;
            if (!skip(length)) return false;
        }
    }
};

}  // namespace

GifCheck check_gif(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize || (std::memcmp(data, "GIF87a", kHeaderSize) != 0 &&
                               std::memcmp(data, "GIF89a", kHeaderSize) != 0))
        return GifCheck::NotGif;
    Reader in{data, size, kHeaderSize};
    if (!in.skip(kScreenDescriptorSize)) return GifCheck::CutShort;
    // The screen descriptor's packed byte sits at offset 10, and it is read only after the skip
    // above proved it is there.
    if (!in.skip(color_table_bytes(data[kHeaderSize + 4]))) return GifCheck::CutShort;

    bool have_image = false;
    for (;;) {
        std::uint8_t block = 0;
        if (!in.byte(&block)) return GifCheck::CutShort;
        switch (block) {
        case kTrailer:
            // A trailer that comes before any image block marks the file as damaged, not complete.
            return have_image ? GifCheck::Complete : GifCheck::Malformed;
        case kExtensionIntroducer: {
            std::uint8_t label = 0;
            // The label is not checked: every extension is skipped by its sub-blocks alone.
            if (!in.byte(&label) || !in.sub_blocks()) return GifCheck::CutShort;
            break;
        }
        case kImageSeparator: {
            const std::size_t descriptor = in.pos;
            if (!in.skip(kImageDescriptorSize)) return GifCheck::CutShort;
            // The image descriptor's last byte is its packed field; the skip above proved it lies
            // inside the data.
            if (!in.skip(color_table_bytes(data[descriptor + kImageDescriptorSize - 1]))) return GifCheck::CutShort;
            std::uint8_t lzw_min_code_size = 0;
            if (!in.byte(&lzw_min_code_size) || !in.sub_blocks()) return GifCheck::CutShort;
            have_image = true;
            break;
        }
        default:
            // Any other byte where a block should start makes the file malformed.
            return GifCheck::Malformed;
        }
    }
}

std::string describe(GifCheck result) {
    switch (result) {
    case GifCheck::Complete: return "complete";
    case GifCheck::NotGif: return "not a GIF file";
    case GifCheck::CutShort: return "the GIF file is cut short";
    case GifCheck::Malformed: return "the GIF file is damaged";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

}  // namespace viewer

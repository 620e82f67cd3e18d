// Reading a registered bitmap as a device-independent bitmap.
#include "platform/gdi/handle_table.h"

namespace gdi {
namespace {

constexpr std::uint32_t kHeaderSize = 40;
constexpr std::uint16_t kDisplayBits = 8;
constexpr std::uint16_t kTrueColorBits = 32;

// DIB rows are padded to four bytes.
std::uint32_t row_bytes(std::int64_t width, int bits) { return std::uint32_t(((width * bits + 31) / 32) * 4); }

}  // namespace

int GetDIBits(Handle dc, Handle bitmap, unsigned start, unsigned lines, void* bits, BitmapInfoHeader* info,
              unsigned /*usage*/) {
    if (!info || info->biSize != kHeaderSize) return 0;
    std::lock_guard lock(detail::table().mutex);
    auto& t = detail::table();
    if (!t.get<detail::DcObject>(dc)) return 0;
    const auto* b = t.get<detail::BitmapObject>(bitmap);
    if (!b) return 0;
    const QImage& image = b->image;
    const int w = image.width(), h = image.height();

    if (!bits) {
        info->biWidth = w;
        info->biHeight = h;
        info->biPlanes = 1;
        info->biBitCount = kDisplayBits;
        info->biCompression = kBiRgb;
        info->biSizeImage = row_bytes(w, kDisplayBits) * std::uint32_t(h);
        return h;
    }
    // The caller sized its buffer from the header, so the header must describe this bitmap.
    if (info->biBitCount != kTrueColorBits || info->biCompression != kBiRgb || info->biWidth != w ||
        (info->biHeight != h && info->biHeight != -h))
        return 0;
    if (start >= unsigned(h)) return 0;
    const unsigned count = std::min(lines, unsigned(h) - start);
    const bool top_down = info->biHeight < 0;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (unsigned k = 0; k < count; ++k) {
        // Bottom-up buffers count scan lines from the bottom row of the picture.
        const int row = top_down ? int(start + k) : h - 1 - int(start + k);
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        std::uint32_t* dst = out + std::size_t(k) * std::size_t(w);
        for (int x = 0; x < w; ++x) dst[x] = src[x] & 0x00FFFFFFu;
    }
    info->biSizeImage = row_bytes(w, kTrueColorBits) * std::uint32_t(h);
    return int(count);
}

}  // namespace gdi

// Reading a registered bitmap's pixels as a device-independent bitmap.
// Plain C++ so that the GIF server can use it without Qt headers.
#pragma once

#include <cstdint>

namespace gdi {

// Handles of device contexts, bitmaps and fonts: entries of one process-wide table that lives in the
// shared display library, so the program and the GIF server see the same objects. 0 is never valid.
using Handle = std::uint32_t;

// Colours in the program's layout 0x00BBGGRR.
using Colorref = std::uint32_t;

constexpr std::uint32_t kBiRgb = 0;       // uncompressed
constexpr unsigned kDibRgbColors = 0;     // DIB_RGB_COLORS

#pragma pack(push, 1)
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // negative asks for top-down rows
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

// GetDIBits over the handle table.
// - bits == nullptr: fills `info` with the bitmap's description (width, positive height, planes 1, the
//   display's 8 bits per pixel, size of the image in that form) and returns a non-zero value.
// - bits != nullptr with biBitCount 32: copies `lines` rows starting at row `start` as 32-bit values
//   (blue bits 0-7, green 8-15, red 16-23, top byte 0); top-down when biHeight < 0, bottom-up otherwise.
//   Returns the number of rows copied.
// Returns 0 for an unknown or stale bitmap handle, a device context handle that is not a device
// context, a null `info`, a header whose biSize is not 40, or an unsupported bit count.
int GetDIBits(Handle dc, Handle bitmap, unsigned start, unsigned lines, void* bits, BitmapInfoHeader* info,
              unsigned usage);

}  // namespace gdi

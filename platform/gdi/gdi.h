// The emulated display and its drawing calls: an 8-bit, 256-colour palette display with device contexts,
// bitmaps and fonts held in one handle table (shared library vpgdi, also read by the GIF server).
//
// Every bitmap holds only palette colours: a true-colour picture that enters one is ordered-dithered,
// and the result of every drawing call is mapped to the nearest palette colour.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dib.h"

namespace gdi {

constexpr Colorref kInvalidColor = 0xFFFFFFFFu;  // CLR_INVALID

// Raster operations used by the program.
enum Rop : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCAND = 0x008800C6,
    MERGEPAINT = 0x00BB0226,
    NOTSRCCOPY = 0x00330008,
    DSTINVERT = 0x00550009,
    WHITENESS = 0x00FF0062,
    BLACKNESS = 0x00000042,
};

// GetDeviceCaps indices.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Background modes for text output.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// ---- colours and the palette ------------------------------------------------------------------------

inline QRgb to_qrgb(Colorref c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline Colorref from_qrgb(QRgb c) {
    return Colorref(qRed(c)) | (Colorref(qGreen(c)) << 8) | (Colorref(qBlue(c)) << 16);
}

// The fixed display palette: the 6x6x6 cube (levels 0, 51, 102, 153, 204, 255) then 40 greys.
const std::array<QRgb, 256>& display_palette();
// Nearest palette colour (through a 32768-entry table on the top five bits of each channel).
QRgb nearest_palette_color(QRgb c);
// Ordered 8x8 Bayer dithering of a true-colour picture to the palette, in place; the image is converted
// to Format_RGB32 first when it has another format.
void dither_to_palette(QImage& image);
// Maps every pixel of `area` (clipped to the image) to its nearest palette colour, in place.
void map_to_palette(QImage& image, const QRect& area);
void map_to_palette(QImage& image);
// True when every pixel is a palette colour (alpha ignored); stops at the first pixel that is not.
bool holds_only_palette_colors(const QImage& image);
// Remembers that `image`, as it stands, holds only palette colours (the last few images are kept), so that
// known_palette_only answers without reading pixels. Keyed by QImage::cacheKey(), which changes on every
// write through Qt's API to the image or to a copy sharing its data: a picture drawn on later is not trusted.
// dither_to_palette marks its result.
void mark_palette_only(const QImage& image);
bool known_palette_only(const QImage& image);
// Colours of the display: planes (1) times 2 to the bits per pixel (8), that is 256.
int device_colors();

// ---- bitmaps ----------------------------------------------------------------------------------------

// A new black bitmap of w x h pixels (w, h >= 1), or 0.
Handle CreateBitmap(int width, int height);
// A bitmap holding `picture`: dithered to the palette when `dither` is true, else copied unchanged
// (tests and the GIF benchmark's raw mode register pixels as they are).
Handle create_bitmap_from(const QImage& picture, bool dither = true);
// The image behind a bitmap handle (Format_RGB32), or nullptr for any other handle. The pointer is valid
// until the bitmap is deleted; whoever writes through it keeps to palette colours.
QImage* bitmap_image(Handle bitmap);
// Deletes a bitmap or a font. Returns false for an unknown handle or a bitmap still selected into a DC.
bool DeleteObject(Handle object);

// ---- device contexts --------------------------------------------------------------------------------

// A memory device context; when `bitmap` is non-zero it is selected into it.
Handle CreateCompatibleDC(Handle bitmap = 0);
bool DeleteDC(Handle dc);
// Selects a bitmap or a font into the DC; returns the object of that kind it replaces (0 when none),
// or 0 on failure.
Handle SelectObject(Handle dc, Handle object);
Handle dc_bitmap(Handle dc);
int GetDeviceCaps(Handle dc, int index);

// Block transfer, bitwise on the 24 colour bits. The destination is clipped; for operations that read
// the source, pixels whose source lies outside the source bitmap stay unchanged. Returns false on a bad
// handle or an unknown raster operation.
bool BitBlt(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, std::uint32_t rop);
// Nearest-neighbour stretch (never smoothing); negative extents mirror.
bool StretchBlt(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, int swidth,
                int sheight, std::uint32_t rop);
// Returns kInvalidColor outside the bitmap (or for a bad DC).
Colorref GetPixel(Handle dc, int x, int y);
// Writes the nearest palette colour; returns the colour written, or kInvalidColor outside the bitmap.
Colorref SetPixel(Handle dc, int x, int y, Colorref color);

// ---- fonts and text ---------------------------------------------------------------------------------

struct LogFont {
    int height = 0;       // cell height in pixels (negative: character height)
    int width = 0;
    int escapement = 0;   // tenths of a degree, anticlockwise about the text cell's top-left
    int orientation = 0;
    int weight = 400;     // 700 bold
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    // Kept as handed over; the renderer has one character set and always renders outlines.
    std::uint8_t char_set = 0;
    std::uint8_t out_precision = 0;
    std::uint8_t clip_precision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;
    std::string face_name;  // UTF-8
};

// Record field values the program uses.
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t OUT_TT_PRECIS = 4;
constexpr std::uint8_t CLIP_LH_ANGLES = 16;
constexpr std::uint8_t PROOF_QUALITY = 2;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

Handle CreateFontIndirect(const LogFont& font);
// The font text is drawn with for a record: the installed family the face draws with (installed_family), at
// the record's height in pixels, never antialiased.
QFont font_of(const LogFont& font);
// Fonts made and not yet deleted (for leak tests).
int live_font_count();
Colorref SetTextColor(Handle dc, Colorref color);  // returns the previous colour
int SetBkMode(Handle dc, int mode);                // returns the previous mode (0 on failure)
Colorref SetBkColor(Handle dc, Colorref color);    // opaque text background; returns the previous colour
// Draws `text` (8-bit text in the system code page) with the selected font, no antialiasing: every ink
// pixel is exactly the text colour mapped to the palette. Needs a QGuiApplication (fonts).
bool TextOut(Handle dc, int x, int y, std::string_view text);
// Text in the system code page (Windows-1252) as TextOut takes it; characters outside it become '?'.
std::string to_system_text(const QString& text);

// Installed font families by their plain names, plus the metric-compatible names fontconfig maps to
// installed fonts ("Arial", "Times New Roman", "Courier New").
std::vector<std::string> installed_font_names();
// A Qt family name without the " [foundry]" Qt appends when two foundries ship the family.
QString plain_family(const QString& family);
// The installed family `face` draws with: the face itself when installed, else the installed family
// fontconfig names as its metric-compatible equivalent ("Arial" -> "Liberation Sans"), else the face.
QString installed_family(const QString& face);

}  // namespace gdi

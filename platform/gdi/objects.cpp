// Bitmaps, device contexts, their state and single pixels.
#include "platform/gdi/handle_table.h"

namespace gdi {
namespace {

using detail::BitmapObject;
using detail::DcObject;
using detail::FontObject;
using detail::table;

constexpr int kMaxBitmapSide = 16384;  // keeps a bogus size from asking for gigabytes

constexpr int kPlanes = 1;
constexpr int kBitsPerPixel = 8;
constexpr int kPixelsPerInch = 96;

// Takes the table lock itself, so its callers here call it unlocked. A null image, as from a
// failed allocation, gives 0.
Handle add_bitmap(QImage image) {
    if (image.isNull()) return 0;
    std::lock_guard lock(table().mutex);
    return table().add(BitmapObject{std::move(image), 0});
}

}  // namespace

Handle CreateBitmap(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return 0;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return 0;
    // A new QImage's pixels are uninitialised, and black is a palette colour, so the bitmap starts
    // palette-only.
    image.fill(qRgb(0, 0, 0));
    return add_bitmap(std::move(image));
}

Handle create_bitmap_from(const QImage& picture, bool dither) {
    if (picture.isNull() || picture.width() > kMaxBitmapSide || picture.height() > kMaxBitmapSide) return 0;
    // Works on a converted copy, so the caller's picture is left as it is; with dither false the
    // pixels are stored unchanged.
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (dither) dither_to_palette(image);
    return add_bitmap(std::move(image));
}

// The lock covers only the lookup; writes through the returned pointer happen outside it.
QImage* bitmap_image(Handle bitmap) {
    std::lock_guard lock(table().mutex);
    BitmapObject* b = table().get<BitmapObject>(bitmap);
    return b ? &b->image : nullptr;
}

bool DeleteObject(Handle object) {
    std::lock_guard lock(table().mutex);
    auto& t = table();
    if (BitmapObject* b = t.get<BitmapObject>(object)) {
        // A bitmap still selected into any device context is refused, so no DC is left pointing at
        // a freed slot.
        if (b->selected > 0) return false;
        return t.remove(object);
    }
    if (t.get<FontObject>(object)) {
        // stock_font() creates the stock font if it is missing; that font is refused and was never
        // counted in live_fonts.
        if (object == t.stock_font()) return false;
        --t.live_fonts;
        return t.remove(object);
    }
    return false;
}

Handle CreateCompatibleDC(Handle bitmap) {
    std::lock_guard lock(table().mutex);
    auto& t = table();
    DcObject dc;
    // Every new DC starts with the stock font, so the first font swap returns a real font.
    dc.font = t.stock_font();
    if (bitmap != 0) {
        BitmapObject* b = t.get<BitmapObject>(bitmap);
        if (!b) return 0;
        // The count goes up before add; if add fails because the table is full, it is taken back
        // below.
        ++b->selected;
        dc.bitmap = bitmap;
    }
    const Handle h = t.add(dc);
    if (h == 0 && bitmap != 0) --t.get<BitmapObject>(bitmap)->selected;
    return h;
}

bool DeleteDC(Handle dc) {
    std::lock_guard lock(table().mutex);
    auto& t = table();
    DcObject* d = t.get<DcObject>(dc);
    if (!d) return false;
    // The DC's bitmap, if it still exists, loses one selection; fonts carry no such count.
    if (BitmapObject* b = t.get<BitmapObject>(d->bitmap)) --b->selected;
    return t.remove(dc);
}

Handle SelectObject(Handle dc, Handle object) {
    std::lock_guard lock(table().mutex);
    auto& t = table();
    DcObject* d = t.get<DcObject>(dc);
    if (!d) return 0;
    if (BitmapObject* b = t.get<BitmapObject>(object)) {
        const Handle previous = d->bitmap;
        // Reselecting the same bitmap returns it without counting it twice.
        if (previous == object) return previous;
        if (BitmapObject* old = t.get<BitmapObject>(previous)) --old->selected;
        ++b->selected;
        d->bitmap = object;
        return previous;
    }
    if (t.get<FontObject>(object)) {
        const Handle previous = d->font;
        d->font = object;
        return previous;
    }
    return 0;
}

Handle dc_bitmap(Handle dc) {
    std::lock_guard lock(table().mutex);
    DcObject* d = table().get<DcObject>(dc);
    return d ? d->bitmap : 0;
}

int GetDeviceCaps(Handle dc, int index) {
    std::lock_guard lock(table().mutex);
    if (!table().get<DcObject>(dc)) return 0;
    // Answers are fixed values of the emulated display; an unknown index gives 0, as does a bad
    // DC.
    switch (index) {
    case PLANES: return kPlanes;
    case BITSPIXEL: return kBitsPerPixel;
    case NUMCOLORS: return device_colors();
    case LOGPIXELSX:
    case LOGPIXELSY: return kPixelsPerInch;
    default: return 0;
    }
}

Colorref GetPixel(Handle dc, int x, int y) {
    std::lock_guard lock(table().mutex);
    const QImage* image = table().dc_image(dc);
    if (!image || !image->rect().contains(x, y)) return kInvalidColor;
    // Bitmaps are Format_RGB32, so each scan line is an array of QRgb; from_qrgb drops alpha and
    // packs 0x00BBGGRR.
    return from_qrgb(reinterpret_cast<const QRgb*>(image->constScanLine(y))[x]);
}

Colorref SetPixel(Handle dc, int x, int y, Colorref color) {
    std::lock_guard lock(table().mutex);
    QImage* image = table().dc_image(dc);
    if (!image || !image->rect().contains(x, y)) return kInvalidColor;
    // The stored and returned colour is the nearest palette colour, which can differ from the one
    // asked for.
    const QRgb mapped = detail::map_pixel(to_qrgb(color));
    reinterpret_cast<QRgb*>(image->scanLine(y))[x] = mapped;
    return from_qrgb(mapped);
}

Colorref SetTextColor(Handle dc, Colorref color) {
    std::lock_guard lock(table().mutex);
    DcObject* d = table().get<DcObject>(dc);
    if (!d) return kInvalidColor;
    // The top byte is masked, so kInvalidColor is stored as white 0xFFFFFF; no palette mapping
    // happens here.
    return std::exchange(d->text_color, color & 0xFFFFFFu);
}

Colorref SetBkColor(Handle dc, Colorref color) {
    std::lock_guard lock(table().mutex);
    DcObject* d = table().get<DcObject>(dc);
    if (!d) return kInvalidColor;
    return std::exchange(d->bk_color, color & 0xFFFFFFu);
}

int SetBkMode(Handle dc, int mode) {
    std::lock_guard lock(table().mutex);
    DcObject* d = table().get<DcObject>(dc);
    // Valid modes are 1 and 2, so this 0 for a bad DC or mode can't be taken for a previous mode.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->bk_mode, mode);
}

Handle CreateFontIndirect(const LogFont& font) {
    std::lock_guard lock(table().mutex);
    auto& t = table();
    // The record is copied; its QFont stays empty until first use, and live_fonts counts only
    // successful adds.
    const Handle h = t.add(FontObject{font, std::nullopt});
    if (h != 0) ++t.live_fonts;
    return h;
}

int live_font_count() {
    std::lock_guard lock(table().mutex);
    return table().live_fonts;
}

}  // namespace gdi

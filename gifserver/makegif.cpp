/*
 * Implements the MakeGIF object: COM reference counting, the property accessors, and a conversion
 * that reads a bitmap through the GDI layer, reduces its colours with a ColourTable and writes the
 * GIF with a GifWriter. MakeGIF calls convert, which calls write; each step returns a Status, and
 * MakeGIF turns that status, or an allocation failure, into the *result number and the
 * ErrorDescription text. The pixel buffer, the file buffer and the colour table's numbers persist
 * in the object between calls, so MakeGIF releases or trims them after each conversion. The output
 * properties are set during convert and read by the caller afterwards.
 */
#include "makegif.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "gif_writer.h"
#include "platform/gdi/dib.h"

namespace tessora {

// Raised by the constructor and lowered by the destructor, so it equals the number of objects not
// yet destroyed; DllCanUnloadNow reads it.
std::atomic<long> g_live_objects{0};

namespace {

// A GIF stores its sizes in 16 bits.
constexpr std::int64_t kMaxGifSide = 65535;
// The output array holds at most this much more than one byte per pixel.
constexpr std::uint64_t kOutputSlack = 64;
// Working memory above this many pixels is given back after the call.
constexpr std::size_t kKeptPixels = std::size_t(2048) * 2048;

// Makes `buffer` hold at least `size` elements (contents undefined).
template <typename T>
T* reserve(std::unique_ptr<T[]>& buffer, std::size_t& capacity, std::size_t size) {
    // The buffer only grows, and a smaller request reuses the old allocation. Freeing and zeroing
    // the capacity before `new` means the old block is gone before the larger one is allocated. If
    // `new` then throws bad_alloc, the buffer is left empty with a capacity of 0, and the two
    // still agree.
    if (capacity < size) {
        buffer.reset();
        capacity = 0;
        buffer.reset(new T[size]);
        capacity = size;
    }
    return buffer.get();
}

// Frees a buffer holding more than kKeptPixels elements (2048 x 2048 = 4,194,304), so one large
// picture does not keep its memory for the object's lifetime; smaller buffers stay for the next
// call.
template <typename T>
void trim(std::unique_ptr<T[]>& buffer, std::size_t& capacity) {
    if (capacity > kKeptPixels) {
        buffer.reset();
        capacity = 0;
    }
}

}  // namespace

MakeGIFObject::MakeGIFObject() { ++g_live_objects; }
MakeGIFObject::~MakeGIFObject() { --g_live_objects; }

// ---- IUnknown --------------------------------------------------------------------------------------------

HRESULT MakeGIFObject::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    // All three IDs give the same pointer, because _MakeGIF derives from IDispatch and IDispatch
    // derives from IUnknown; the returned pointer carries its own reference.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID__MakeGIF) {
        *object = static_cast<_MakeGIF*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MakeGIFObject::AddRef() { return ++references_; }

// The object deletes itself when the count reaches zero. `left` comes from the atomic decrement
// rather than from a second read of references_, because after `delete this` the member no longer
// exists.
ULONG MakeGIFObject::Release() {
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

// ---- properties --------------------------------------------------------------------------------------------

namespace {

// Shared body of the numeric getters: a null out pointer gives E_POINTER, otherwise the value is
// copied.
template <typename T>
HRESULT read(T* out, T value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Returns a new BSTR converted from UTF-8; a null result from bstr_from_utf8 is reported as
// E_OUTOFMEMORY.
HRESULT read_text(BSTR* out, const std::string& text) {
    if (!out)
        return E_POINTER;
    *out = bstr_from_utf8(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The put_ methods store values unchecked; convert may later clear Interlaced.
HRESULT MakeGIFObject::get_TraceControl(std::int32_t* v) { return read(v, TraceControl); }
HRESULT MakeGIFObject::put_TraceControl(std::int32_t v) { TraceControl = v; return S_OK; }
HRESULT MakeGIFObject::get_Interlaced(VARIANT_BOOL* v) { return read(v, Interlaced); }
HRESULT MakeGIFObject::put_Interlaced(VARIANT_BOOL v) { Interlaced = v; return S_OK; }
HRESULT MakeGIFObject::get_TransparencyMode(std::int32_t* v) { return read(v, TransparencyMode); }
HRESULT MakeGIFObject::put_TransparencyMode(std::int32_t v) { TransparencyMode = v; return S_OK; }
HRESULT MakeGIFObject::get_TransparencyRed(std::int32_t* v) { return read(v, TransparencyRed); }
HRESULT MakeGIFObject::put_TransparencyRed(std::int32_t v) { TransparencyRed = v; return S_OK; }
HRESULT MakeGIFObject::get_TransparencyGreen(std::int32_t* v) { return read(v, TransparencyGreen); }
HRESULT MakeGIFObject::put_TransparencyGreen(std::int32_t v) { TransparencyGreen = v; return S_OK; }
HRESULT MakeGIFObject::get_TransparencyBlue(std::int32_t* v) { return read(v, TransparencyBlue); }
HRESULT MakeGIFObject::put_TransparencyBlue(std::int32_t v) { TransparencyBlue = v; return S_OK; }
HRESULT MakeGIFObject::get_TransparencyX(std::int32_t* v) { return read(v, TransparencyX); }
HRESULT MakeGIFObject::put_TransparencyX(std::int32_t v) { TransparencyX = v; return S_OK; }
HRESULT MakeGIFObject::get_TransparencyY(std::int32_t* v) { return read(v, TransparencyY); }
HRESULT MakeGIFObject::put_TransparencyY(std::int32_t v) { TransparencyY = v; return S_OK; }
HRESULT MakeGIFObject::get_Version(BSTR* v) { return read_text(v, kVersionText); }
// error_text_ is set only when a conversion fails, so after a success this still returns the last
// failure's text.
HRESULT MakeGIFObject::get_ErrorDescription(BSTR* v) { return read_text(v, error_text_); }
HRESULT MakeGIFObject::get_GIFwidth(std::int32_t* v) { return read(v, GIFwidth); }
HRESULT MakeGIFObject::get_GIFheight(std::int32_t* v) { return read(v, GIFheight); }
HRESULT MakeGIFObject::get_BMPColors(std::int32_t* v) { return read(v, BMPColors); }
HRESULT MakeGIFObject::get_Singletons(std::int32_t* v) { return read(v, Singletons); }
HRESULT MakeGIFObject::get_GIFColors(std::int32_t* v) { return read(v, GIFColors); }

// ---- the conversion ------------------------------------------------------------------------------------------

HRESULT MakeGIFObject::MakeGIF(std::int32_t* hDC, std::int32_t* hImage, SAFEARRAY** GIFbfr, std::int32_t* result) {
    if (!hDC || !hImage || !GIFbfr || !result)
        return E_POINTER;
    // Every failure, the platform's included, comes back as a number and a text, never as an exception.
    Status status;
    // Only std::bad_alloc is caught, and it maps to kStatusOutOfMemory. The handles are cast from
    // int32 to uint32, which keeps their bits.
    try {
        status = convert(static_cast<std::uint32_t>(*hDC), static_cast<std::uint32_t>(*hImage), GIFbfr);
    } catch (const std::bad_alloc&) {
        status = kStatusOutOfMemory;
    }
    // Cleanup runs after success and failure alike: the colour numbers are released, and pixel or
    // file buffers above kKeptPixels elements are freed.
    colours_.release_numbers();
    trim(pixels_, pixels_capacity_);
    trim(file_, file_capacity_);
    if (!status.ok())
        error_text_ = status.text;
    *result = status.number;
    return S_OK;
}

Status MakeGIFObject::convert(std::uint32_t dc, std::uint32_t bitmap, SAFEARRAY** bytes) {
    gdi::BitmapInfoHeader info;  // size 40, every other field 0
    // This first call passes no buffer and zero lines, so it only fills `info` with the bitmap's
    // description; a zero return becomes kStatusBitmapSpecs.
    if (gdi::GetDIBits(dc, bitmap, 0, 0, nullptr, &info, gdi::kDibRgbColors) == 0)
        return kStatusBitmapSpecs;
    // Negative height: rows come top-down.
    const std::int64_t width = info.biWidth;
    const std::int64_t height = info.biHeight < 0 ? -std::int64_t(info.biHeight) : std::int64_t(info.biHeight);
    // For a bottom-up bitmap, say with biHeight 100, this becomes -100, so the second GetDIBits
    // delivers the rows top-down.
    info.biHeight = -info.biHeight;
    // The size properties are set before the range check below, so they are readable even when
    // that check fails.
    GIFwidth = static_cast<std::int32_t>(width);
    GIFheight = static_cast<std::int32_t>(height);
    // A picture under 8 pixels on either side is never interlaced, and the property itself is
    // cleared so the caller can see the change.
    if (GIFwidth < 8 || GIFheight < 8)
        Interlaced = VARIANT_FALSE;
    // The header keeps 16 bits per side: a larger picture cannot be described.
    if (width < 0 || width > kMaxGifSide || height > kMaxGifSide)
        return kStatusOverflow;

    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    // Never a null buffer: GetDIBits would take that for a description request.
    std::uint32_t* pixels = reserve(pixels_, pixels_capacity_, std::max<std::size_t>(std::size_t(w) * h, 1));
    // 32 bits per pixel, uncompressed, gives one uint32_t per pixel, which matches the w x h
    // buffer reserved above.
    info.biBitCount = 32;
    info.biCompression = gdi::kBiRgb;
    if (gdi::GetDIBits(dc, bitmap, 0, h, pixels, &info, gdi::kDibRgbColors) == 0)
        return kStatusBitmapData;
    // build works on a local copy and may turn interlacing off. The property follows it only
    // downward: it is cleared when build clears the copy, and is never set here.
    bool interlaced = Interlaced != VARIANT_FALSE;
    const Status status = colours_.build(pixels, w, h, interlaced);
    if (!interlaced)
        Interlaced = VARIANT_FALSE;
    // A failed colour step has counted colours but written no colour table: GIFColors keeps the last one.
    BMPColors = colours_.bmp_colors();
    Singletons = colours_.singletons();
    if (!status.ok())
        return status;
    // GIFColors is updated only after a successful colour step; write then uses it as the colour
    // table size.
    GIFColors = colours_.gif_colors();
    return write(bytes);
}

Status MakeGIFObject::write(SAFEARRAY** bytes) {
    // The file is written into a buffer of w x h + 64 bytes (error 9 past its end), then handed over in
    // an array of exactly its length, lower bound 1.
    const std::uint64_t capacity = std::uint64_t(GIFwidth) * std::uint64_t(GIFheight) + kOutputSlack;
    // At most 65535 x 65535 + 64 after the range check in convert; for 100 x 50 the capacity is
    // 5,064 bytes.
    std::uint8_t* file = reserve(file_, file_capacity_, static_cast<std::size_t>(capacity));
    // Any array the caller passed in is destroyed before writing, so after a later failure *bytes
    // is null rather than the old array.
    if (*bytes) {
        SafeArrayDestroy(*bytes);
        *bytes = nullptr;
    }
    GifImage image;
    image.width = static_cast<std::uint32_t>(GIFwidth);
    image.height = static_cast<std::uint32_t>(GIFheight);
    image.interlaced = Interlaced != VARIANT_FALSE;
    // `image` points into colours_ and is used only within this call, before MakeGIF calls
    // release_numbers.
    image.palette = colours_.palette().data();
    image.colours = GIFColors;
    image.numbers = colours_.numbers();
    image.to_palette = colours_.to_palette();
    // writer_ reuses its dictionary and packed buffer from earlier calls. Output that overflows
    // `file` yields the writer's error 9, which is returned unchanged.
    const WriteResult written = writer_.write(image, file, static_cast<std::size_t>(capacity));
    if (!written.status.ok())
        return written.status;
    *bytes = SafeArrayCreateVector(VT_UI1, 1, static_cast<ULONG>(written.length));
    if (!*bytes)
        return kStatusOutOfMemory;
    std::memcpy((*bytes)->pvData, file, written.length);
    return kOk;
}

}  // namespace tessora

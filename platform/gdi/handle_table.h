// The process-wide table of device contexts, bitmaps and fonts. Internal to vpgdi.
#pragma once

#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi::detail {

struct BitmapObject {
    QImage image;       // Format_RGB32
    int selected = 0;   // device contexts it is selected into
};

struct FontObject {
    LogFont log;
    std::optional<QFont> qfont;  // built on first use: a QFont needs the GUI application
};

struct DcObject {
    Handle bitmap = 0;
    Handle font = 0;
    Colorref text_color = 0x000000;
    Colorref bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
};

using Object = std::variant<std::monostate, BitmapObject, DcObject, FontObject>;

// Handles are (generation << 16) | slot. A freed slot is reused only after many others were freed, and
// its generation changes, so a stale handle keeps failing instead of reaching a newer object.
class HandleTable {
public:
    std::mutex mutex;  // every public entry point holds it while it touches an object

    Handle add(Object object);
    bool remove(Handle handle);

    template <typename T>
    T* get(Handle handle) {
        Object* object = find(handle);
        return object ? std::get_if<T>(object) : nullptr;
    }

    // The image selected into a device context, or nullptr.
    QImage* dc_image(Handle dc);

    int live_fonts = 0;
    // The system font every new device context starts with, so that selecting a made font back out
    // restores a real font. Made on first use, never deleted, not counted among the live fonts.
    Handle stock_font();

private:
    Handle stock_font_ = 0;
    struct Slot {
        std::uint16_t generation = 1;
        Object object;
    };
    static constexpr std::size_t kMaxSlots = 0x10000;
    static constexpr std::size_t kReuseDelay = 1024;

    Object* find(Handle handle);

    std::vector<Slot> slots_;
    std::deque<std::uint16_t> free_;
};

HandleTable& table();

// The tables behind nearest-colour mapping, inline so the per-pixel loops stay tight.
struct ColorMap {
    static constexpr std::uint8_t kCubeLevel = 1;
    static constexpr std::uint8_t kGreyLevel = 2;

    std::array<QRgb, 256> palette{};
    std::array<std::uint8_t, 256> level_flags{};      // which channel values are cube or grey levels
    // Per 5 bits of each channel: the nearest palette index, plus kExactCheck when a palette colour lies
    // in that bucket (a palette colour must stay itself, and only those buckets can hold one).
    std::array<std::uint16_t, 32768> nearest{};
    static constexpr std::uint16_t kExactCheck = 0x100;

    bool is_palette(QRgb c) const {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        if (level_flags[r] & level_flags[g] & level_flags[b] & kCubeLevel) return true;
        return r == g && g == b && (level_flags[r] & kGreyLevel);
    }
    // Nearest palette colour; palette colours stay as they are; alpha becomes 0xFF.
    QRgb map(QRgb c) const {
        const std::uint16_t e = nearest[((c >> 9) & 0x7C00u) | ((c >> 6) & 0x3E0u) | ((c >> 3) & 0x1Fu)];
        if ((e & kExactCheck) && is_palette(c)) return c | 0xFF000000u;
        return palette[e & 0xFFu];
    }
};
const ColorMap& color_map();

inline QRgb map_pixel(QRgb c) { return color_map().map(c); }

}  // namespace gdi::detail

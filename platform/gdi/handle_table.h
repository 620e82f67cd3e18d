// The process-wide table of device contexts, bitmaps and fonts. Internal to vpgdi.
#pragma once

#include <QFont>
#include <QImage>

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

private:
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

// Maps one pixel to its nearest palette colour (palette colours stay as they are); alpha becomes 0xFF.
QRgb map_pixel(QRgb c);

}  // namespace gdi::detail

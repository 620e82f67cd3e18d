/*
 * Stores device contexts, bitmaps and fonts in slots addressed by a 16-bit index and a 16-bit
 * generation. add fills a slot, and find checks both halves of a handle. remove empties the slot,
 * bumps its generation and queues the index for reuse, oldest first.
 */
#include "platform/gdi/handle_table.h"

namespace gdi::detail {

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

Handle HandleTable::add(Object object) {
    std::size_t index;
    // Fresh slots are preferred until more than 1024 freed indices wait. Once all 65536 slots
    // exist, any freed index is reused, and 0 is returned when none is free.
    if (free_.size() > kReuseDelay || (slots_.size() >= kMaxSlots && !free_.empty())) {
        index = free_.front();
        free_.pop_front();
    } else if (slots_.size() < kMaxSlots) {
        index = slots_.size();
        slots_.emplace_back();
    } else {
        return 0;
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    // Generations are never 0, so no handle is 0: slot 5 in generation 1 gives 0x00010005.
    return (Handle(slot.generation) << 16) | Handle(index);
}

Object* HandleTable::find(Handle handle) {
    const std::size_t index = handle & 0xFFFFu;
    const auto generation = std::uint16_t(handle >> 16);
    if (index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    if (slot.generation != generation || std::holds_alternative<std::monostate>(slot.object)) return nullptr;
    return &slot.object;
}

bool HandleTable::remove(Handle handle) {
    if (!find(handle)) return false;
    Slot& slot = slots_[handle & 0xFFFFu];
    slot.object = std::monostate{};
    if (++slot.generation == 0) slot.generation = 1;  // 0 would make handle 0 possible
    free_.push_back(std::uint16_t(handle & 0xFFFFu));
    return true;
}

Handle HandleTable::stock_font() {
    if (!get<FontObject>(stock_font_)) stock_font_ = add(FontObject{LogFont{}, std::nullopt});
    return stock_font_;
}

QImage* HandleTable::dc_image(Handle dc) {
    DcObject* d = get<DcObject>(dc);
    if (!d) return nullptr;
    BitmapObject* b = get<BitmapObject>(d->bitmap);
    return b ? &b->image : nullptr;
}

}  // namespace gdi::detail

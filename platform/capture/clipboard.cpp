/*
 * Guards one QImage with a mutex so each read or write of the process-private clipboard is atomic;
 * clearing stores a null image, which has_bitmap reports as empty.
 */
#include "platform/capture/capture.h"

namespace capture {

void Clipboard::set_bitmap(const QImage& picture) {
    std::lock_guard lock(mutex_);
    picture_ = picture;
}

void Clipboard::clear() {
    std::lock_guard lock(mutex_);
    picture_ = QImage();
}

bool Clipboard::has_bitmap() const {
    std::lock_guard lock(mutex_);
    return !picture_.isNull();
}

QImage Clipboard::bitmap() const {
    std::lock_guard lock(mutex_);
    return picture_;
}

}  // namespace capture

// The picture stamp and the picture-in-picture inset.
#include <cmath>

#include "core/velmira.h"
#include "platform/gdi/gdi.h"
#include "pump.h"
#include "twips.h"

namespace vp {

namespace {

constexpr int kFirstPicture = 1, kLastPicture = 18;
constexpr int kSmallestInset = 1, kLargestInset = 9;

}  // namespace

void velmira::stamp_image_on(tk::PictureBox& target) {
    const int number = st.imaging.draw.pic;
    if (number >= kFirstPicture && number <= kLastPicture) {
        // The same picture as last frame is already there: assigning it again would only copy it anew.
        const QImage& picture = toolbar->stamp_pictures[std::size_t(number - 1)]->picture();
        if (picture.isNull() || picture.cacheKey() != picpaste_source_key_) {
            Picpaste->set_picture(picture);
            picpaste_source_key_ = picture.isNull() ? 0 : picture.cacheKey();
        }
    }
    Picpaste->set_scale_mode(tk::ScaleMode::pixels);
    target.set_scale_mode(tk::ScaleMode::pixels);
    // From the stamp's corner to the frame's right and bottom edges; the transfer clips at the frame.
    const int left = int(std::nearbyint(st.imaging.draw.x / tk::twips_per_pixel_x()));
    const int top = int(std::nearbyint(st.imaging.draw.y / tk::twips_per_pixel_y()));
    const int width = int(std::nearbyint(target.scale_width()));
    const int height = int(std::nearbyint(target.scale_height()));
    gdi::BitBlt(target.hdc(), left, top, width, height, Picpaste->hdc(), 0, 0, st.imaging.draw.rop);
    tk::pump();
    target.refresh();
    target.set_scale_mode(tk::ScaleMode::twips);
    Picpaste->set_scale_mode(tk::ScaleMode::twips);
}

void velmira::stamp_image_on_rotated() { stamp_image_on(*picrotate); }

void velmira::stamp_image_on_capture() { stamp_image_on(*PicCapture); }

void velmira::paint_pip_on(tk::PictureBox& target) {
    const int size = st.imaging.pip.size;
    // Only a damaged file brings a size outside the range: that frame goes on without the inset, and the
    // error line is written once, not for every frame.
    if (size < kSmallestInset || size > kLargestInset) {
        if (!pip_size_reported_)
            log_error(QStringLiteral("VP CG Error:Picture in picture size %1 is outside 1 to 9; no inset drawn.")
                          .arg(size));
        pip_size_reported_ = true;
        return;
    }
    pip_size_reported_ = false;
    const QImage& source = PicPip->picture();
    const double share = 10.0 / size;
    target.paint_picture(source, st.imaging.pip.x * tk::twips_per_pixel_x(),
                         st.imaging.pip.y * tk::twips_per_pixel_y(), target.scale_width() / share,
                         target.scale_height() / share, 0, 0, source.width() * tk::twips_per_pixel_x(),
                         source.height() * tk::twips_per_pixel_y());
    tk::pump();
}

void velmira::paint_pip_on_rotated() { paint_pip_on(*picrotate); }

void velmira::paint_pip_on_capture() {
    // The grabbed frame's background picture: the picture stamp drew into the layer above it, so the inset
    // never shows the stamp.
    PicPip->set_picture(PicCapture->picture());
    paint_pip_on(*PicCapture);
}

// The inset's switch is the border style of the palette's inset button.
bool velmira::pip_switch_on() const { return toolbar && toolbar->tlb_pip->border_style() == 1; }

}  // namespace vp

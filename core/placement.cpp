// Placement of the output picture in the view area and its opening and closing animations.
#include <cmath>

#include "velmira.h"
#include "sound.h"

namespace vp {

namespace {

constexpr double kFallStartWidth = 435, kFallStartHeight = 255;
// Opening sizes run 1, 6, 11 … 96 percent; the picture itself then appears at full size.
constexpr int kOpenFirst = 1, kOpenLast = 96, kOpenStep = 5;  // 20 steps
// Closing sizes run 100, 95 … 5 percent, then zero.
constexpr int kCloseFirst = 100, kCloseStep = 5;              // 21 steps, down to 0
const QString kAnimating = QStringLiteral("ON");
const QString kIdle = QStringLiteral("OFF");

}  // namespace

void velmira::centre_view() {
    PicCopied->hide();
    // While the tag says an animation runs, the fallbox is placed instead of the picture.
    tk::Control* box = fallbox->tag == kAnimating ? static_cast<tk::Control*>(fallbox) : PicCopied;
    // A box smaller than the view both ways is centred; one that reaches either edge is stretched
    // over the whole view area.
    if (box->width() < kViewWidth && box->height() < kViewHeight)
        box->move(kViewCentreX - box->width() / 2, kViewCentreY - box->height() / 2);
    else
        box->move(kViewLeft, kViewTop, kViewWidth, kViewHeight);
}

void velmira::opencopied() {
    if (!st.capture.connected)
        return;
    // The size before the grab scales every step.
    const double w = PicCopied->width(), h = PicCopied->height();
    fallbox->move(PicCopied->left(), PicCopied->top(), kFallStartWidth, kFallStartHeight);
    PicCopied->hide();
    st.run.make_gif = false;
    st.capture.opening = true;
    cmdgrab();
    st.capture.opening = false;
    fallbox->set_picture(PicCopied->picture());
    if (st.audio.sfx_on)
        services.sound->play_async(st.app.app_path + QStringLiteral("openvid.wav"));
    fallbox->tag = kAnimating;
    for (int p = kOpenFirst; p <= kOpenLast; p += kOpenStep) {
        animation_pause();
        fallbox->hide();
        // For w = 320 and p = 6 the width is floor(19.2) = 19.
        fallbox->set_width(std::floor(w * p / 100));
        fallbox->set_height(std::floor(h * p / 100));
        centre_view();
        fallbox->show();
    }
    fallbox->hide();
    fallbox->tag = kIdle;
    PicCopied->show();
}

void velmira::closecopied() {
    const double w = PicCopied->width(), h = PicCopied->height();
    fallbox->move(PicCopied->left(), PicCopied->top(), w, h);
    fallbox->set_picture(PicCopied->picture());
    PicCopied->hide();
    if (st.audio.sfx_on)
        services.sound->play_async(st.app.app_path + QStringLiteral("closevid.wav"));
    fallbox->tag = kAnimating;
    for (int n = kCloseFirst; n >= 0; n -= kCloseStep) {
        animation_pause();
        if (n > 0) {
            fallbox->hide();
            // w / (100/n) equals w·n/100: n = 50 with w = 320 gives 160.
            fallbox->set_width(std::floor(w / (100.0 / n)));
            fallbox->set_height(std::floor(h / (100.0 / n)));
        } else {
            fallbox->set_width(0);
            fallbox->set_height(0);
        }
        centre_view();
        fallbox->show();
    }
    fallbox->hide();
    // Back at idle, centre_view places the picture again; the picture stays hidden after closing.
    fallbox->tag = kIdle;
}

}  // namespace vp

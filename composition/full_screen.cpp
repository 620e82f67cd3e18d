// The full-screen view and the zoom clicks.
#include "bigimage.h"
#include "core/velmira.h"
#include "keys.h"
#include "system_info.h"
#include "twips.h"

namespace vp {

namespace {

// The key code the handlers compare against is the ASCII Escape code.
constexpr int kKeyEsc = 27;
// These bounds are for zoom_click: left clicks raise the zoom to at most 9 and right clicks lower
// it to at least 1.
constexpr std::int16_t kZoomMin = 1, kZoomMax = 9;
constexpr tk::Colorref kGrey = 0x00808080;

}  // namespace

bigimage::bigimage(velmira& owner)
    : vm(owner), form(std::make_unique<tk::Form>("bigimage", QStringLiteral("Velmira PRO Full Screen : Press ESC to exit"))) {
    form->set_form_border(tk::FormBorder::fixed_tool);
    form->set_in_taskbar(false);
    form->set_back_color(kGrey);
    // Closing the window by the window manager is the same as Esc.
    form->on_query_unload = [this] {
        // Form_KeyPress takes the key by reference, so a local holding Esc is passed. A
        // window-manager close then goes through the same path as a typed Esc.
        int key = kKeyEsc;
        Form_KeyPress(key);
    };
    bigimg = new tk::PictureBox(form.get(), "bigimg");
    bigimg->set_border_style(0);
    bigimg->on_mouse_down = [this](const tk::MouseEvent& e) { vm.zoom_click(e.button); };
    // Key presses are watched on both the form and the picture box, so Esc is seen whichever of
    // the two has the focus.
    tk::watch_key_press(*form, [this](int& key) { Form_KeyPress(key); });
    tk::watch_key_press(*bigimg, [this](int& key) { Form_KeyPress(key); });
}

bigimage::~bigimage() = default;

void bigimage::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii != kKeyEsc)
        return;
    // The full-screen flag is cleared before the form unloads. The bigimage object is kept, and
    // the next scrsave call reuses it.
    vm.st.capture.full_screen = false;
    form->unload();
}

void velmira::scrsave() {
    if (!full_screen_window) {
        full_screen_window = std::make_unique<bigimage>(*this);
        // velmira's own bigimg pointer is copied only when the window is first made, and later
        // calls go on using it.
        bigimg = full_screen_window->bigimg;
    }
    const QSize screen = tk::screen_size_pixels();
    // The picture box is sized in twips. For example, at 15 twips per pixel a 1920-pixel-wide
    // screen gives a width of 28800.
    bigimg->move(0, 0, tk::to_twips_x(screen.width()), tk::to_twips_y(screen.height()));
    bigimg->show();
    full_screen_window->form->bring_to_front();
    // The picture is shown when it holds one; otherwise the image is used.
    const QImage& shown = PicCopied->picture().isNull() ? PicCopied->image() : PicCopied->picture();
    // The whole source is stretched over the box. Its pixel size is turned into the box's scale
    // units through the per-pixel factors.
    bigimg->paint_picture(shown, 0, 0, bigimg->scale_width(), bigimg->scale_height(), 0, 0,
                          shown.width() * bigimg->scale_per_pixel_x(), shown.height() * bigimg->scale_per_pixel_y());
    full_screen_window->form->show_maximized();
    full_screen_window->form->bring_to_front();
    bigimg->set_focus();
    st.capture.full_screen = true;
}

// If both bits are set, left wins. For example, zoom 9 with a left click gives min(10, 9) = 9, and
// zoom 1 with a right click gives max(0, 1) = 1.
void velmira::zoom_click(int button) {
    if (button & int(tk::MouseButton::left))
        st.capture.zoom = std::min<std::int16_t>(std::int16_t(st.capture.zoom + 1), kZoomMax);
    else if (button & int(tk::MouseButton::right))
        st.capture.zoom = std::max<std::int16_t>(std::int16_t(st.capture.zoom - 1), kZoomMin);
    // The panel is rewritten even when the click was neither left nor right and the zoom did not
    // change.
    status->set_panel_text(panel_zoom, QString::number(st.capture.zoom));
}

}  // namespace vp

// The seven stamp switches of the palette. A stamp's on/off state is its button's border style (1 on); each
// toggle flips it and shows or hides the stamp's editors. Callers that want a given state set the border to
// the opposite first and then call the toggle.
#include <QWidget>

#include <initializer_list>

#include "toolbar.h"
#include "velmira.h"

namespace vp {

namespace {

constexpr int kOn = 1, kOff = 0;
constexpr tk::Colorref kTextOffGround = 0x00C0C0C0;
constexpr tk::Colorref kTextOnGround = 0x00FFFFFF;

void show_all(std::initializer_list<tk::Control*> editors, bool visible) {
    for (tk::Control* editor : editors)
        editor->set_visible(visible);
}

// The shape of the time, date and time-and-date switches; `on_switching_on` runs between showing the editors
// and setting the border.
template <typename F>
void flip_text_kind(tk::PictureBox* button, std::initializer_list<tk::Control*> editors, F on_switching_on) {
    if (button->border_style() == kOn) {
        show_all(editors, false);
        button->set_border_style(kOff);
    } else {
        show_all(editors, true);
        on_switching_on();
        button->set_border_style(kOn);
    }
}

}  // namespace

void toolbar::both_fix() { flip_text_kind(tlb_both, {both_c, both_p, both_f, both_r}, [] {}); }

void toolbar::timefix() { flip_text_kind(Picture29, {time_c, time_p, time_f, time_r}, [] {}); }

void toolbar::datefix() { flip_text_kind(tlb_date, {date_c, date_p, date_f, date_r}, [] {}); }

// The count restarts whenever the stamp is switched on, so the first frame carrying it shows 1.
void toolbar::frame_fix() {
    flip_text_kind(tlb_framenum, {frame_c, frame_p, frame_f, frame_r}, [this] { vm.st.imaging.frame_count = 1; });
}

void toolbar::txtbox_fix() {
    if (Picture28->border_style() == kOn) {
        s_txt->set_back_color(kTextOffGround);
        s_txt->set_enabled(false);
        show_all({txt_c, text_p, text_f, text_r}, false);
        Picture28->set_border_style(kOff);
        return;
    }
    Picture28->set_border_style(kOn);
    show_all({txt_c, text_p, text_f, text_r}, true);
    s_txt->set_enabled(true);
    s_txt->set_back_color(kTextOnGround);
    // A loader may switch the stamp on before the palette is shown; focus only goes to a shown window.
    if (form->visible())
        s_txt->widget()->setFocus(Qt::OtherFocusReason);
}

void toolbar::draw_fix() {
    const bool on = tlb_draw->border_style() != kOn;
    draw_p->set_visible(on);
    tlb_draw->set_border_style(on ? kOn : kOff);
    vm.st.imaging.draw.on = on;
}

void toolbar::pip_fix() {
    const bool on = tlb_pip->border_style() != kOn;
    show_all({pip_p, pip_s}, on);
    tlb_pip->set_border_style(on ? kOn : kOff);
    Slider6->set_value(vm.st.imaging.pip.size);
    sizenum->set_caption(QString::number(vm.st.imaging.pip.size));
}

}  // namespace vp

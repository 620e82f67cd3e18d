// The imaging reset: every stamp and the inset off, positions to the top-left corner, rotations and the
// frame counter cleared. Fonts, colours, the effect and the zoom stay.
#include "core/velmira.h"
#include "toolbar.h"

namespace vp {

namespace {

constexpr int kSwitchOn = 1, kSwitchOff = 0;
constexpr int kEditorRest = 1;

}  // namespace

void velmira::imgreset() {
    auto& im = st.imaging;
    vp::toolbar& t = *toolbar;
    im.frame_count = 0;
    for (stamp_settings* s : {&im.frame_stamp, &im.both_stamp, &im.date_stamp}) {
        s->x = 1;
        s->y = 1;
        s->rotation = 0;
    }
    im.draw.x = 1;
    im.draw.y = 1;
    for (stamp_settings* s : {&im.time_stamp, &im.text_stamp}) {
        s->x = 1;
        s->y = 1;
        s->rotation = 0;
    }
    im.draw.rop = SRCCOPY;
    im.draw.pic = 1;

    // Each switch is given the on look and toggled, so it ends off whatever it was.
    const std::pair<tk::PictureBox*, void (vp::toolbar::*)()> switches[] = {
        {t.tlb_framenum, &vp::toolbar::frame_fix}, {t.tlb_both, &vp::toolbar::both_fix}, {t.tlb_date, &vp::toolbar::datefix},
        {t.tlb_draw, &vp::toolbar::draw_fix},      {t.Picture29, &vp::toolbar::timefix}};
    for (const auto& [button, toggle] : switches) {
        button->set_border_style(kSwitchOn);
        (t.*toggle)();
    }
    t.Picture28->set_border_style(kSwitchOn);
    t.s_txt->set_text(QString());
    t.txtbox_fix();

    // The inset is switched off directly, without its toggle.
    t.pip_p->hide();
    t.pip_s->hide();
    t.tlb_pip->set_border_style(kSwitchOff);
    im.pip.x = 1;
    im.pip.y = 0;
    im.pip.size = 1;

    t.Slider6->set_value(1);
    t.sizenum->set_caption(QStringLiteral("1"));
    // The Rot labels are released first, so the slider's 1 reaches no stamp.
    for (tk::Label* rot : {t.text_r, t.both_r, t.time_r, t.date_r, t.frame_r})
        rot->set_border_style(kEditorRest);
    t.Slider4->set_value(1);
    t.rotdegs->set_caption(QStringLiteral("1"));
    t.rotatebox->hide();
    t.rot_ok->set_border_style(1);
    t.pip_s->set_border_style(kEditorRest);
    t.sizebox->hide();
    t.size_ok->set_border_style(1);
    statusupd(QStringLiteral("USR: Imaging parameters reset"));
}

}  // namespace vp

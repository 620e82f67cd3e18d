#include "screens_fixture.h"

namespace {

using Reset = ScreensFixture;

// Every value of the reset's table, whatever it was; fonts, colours, the effect, the zoom and the Image Mode
// option stay.
TEST_F(Reset, PutsTheTableInOrderAndLogsIt) {
    win->load_step();
    vp::toolbar& t = *win->toolbar;
    auto& im = win->st.imaging;
    for (vp::stamp_settings* s : {&im.time_stamp, &im.date_stamp, &im.both_stamp, &im.text_stamp, &im.frame_stamp}) {
        s->x = 50;
        s->y = 60;
        s->rotation = 90;
        s->font_name = "Courier New";
        s->color = 0x00123456;
    }
    im.frame_count = 77;
    im.draw = {true, 7, vp::SRCAND, 900, 1200};
    im.pip = {40, 30, 5};
    im.fx = vp::image_fx::fx_rotate;
    im.fx_degrees = 45;
    win->st.capture.zoom = 4;
    t.im_and->set_value(true);
    t.s_txt->set_text("hello");
    t.tlb_pip->set_border_style(1);
    t.pip_p->show();
    t.pip_s->show();
    t.pip_s->set_border_style(0);
    t.date_r->set_border_style(0);  // the date stamp's rotation box is open
    t.rotatebox->show();
    t.rot_ok->set_border_style(0);
    t.sizebox->show();
    t.Slider4->set_value(200);
    t.Slider6->set_value(5);

    win->menu("menu_img_reset")->click();

    EXPECT_EQ(im.frame_count, 0);
    for (const vp::stamp_settings* s :
         {&im.time_stamp, &im.date_stamp, &im.both_stamp, &im.text_stamp, &im.frame_stamp}) {
        EXPECT_EQ(s->x, 1);
        EXPECT_EQ(s->y, 1);
        EXPECT_EQ(s->rotation, 0);
        EXPECT_EQ(s->font_name, "Courier New");
        EXPECT_EQ(s->color, 0x00123456u);
    }
    EXPECT_EQ(im.draw.x, 1);
    EXPECT_EQ(im.draw.y, 1);
    EXPECT_EQ(im.draw.rop, vp::SRCCOPY);
    EXPECT_EQ(im.draw.pic, 1);
    EXPECT_EQ(im.pip.x, 1);
    EXPECT_EQ(im.pip.y, 0);  // (1, 0), not (1, 1) as at start
    EXPECT_EQ(im.pip.size, 1);
    EXPECT_EQ(t.tlb_pip->border_style(), 0);
    EXPECT_FALSE(t.pip_p->visible());
    EXPECT_FALSE(t.pip_s->visible());
    EXPECT_EQ(t.pip_s->border_style(), 1);
    EXPECT_EQ(t.s_txt->text(), "");
    EXPECT_EQ(t.Slider6->value(), 1);
    EXPECT_EQ(t.sizenum->caption(), "1");
    EXPECT_EQ(t.Slider4->value(), 1);
    EXPECT_EQ(t.rotdegs->caption(), "1");
    for (tk::Label* rot : {t.text_r, t.both_r, t.time_r, t.date_r, t.frame_r})
        EXPECT_EQ(rot->border_style(), 1);
    EXPECT_FALSE(t.rotatebox->visible());
    EXPECT_EQ(t.rot_ok->border_style(), 1);
    EXPECT_FALSE(t.sizebox->visible());
    EXPECT_EQ(t.size_ok->border_style(), 1);
    EXPECT_EQ(im.fx, vp::image_fx::fx_rotate);
    EXPECT_EQ(im.fx_degrees, 45);
    EXPECT_EQ(win->st.capture.zoom, 4);
    EXPECT_TRUE(t.im_and->value());  // still shown as chosen, though the stamp now copies plainly
    EXPECT_TRUE(activity().endsWith("USR: Imaging parameters reset"));

    // The palette's button runs the same reset.
    im.frame_count = 5;
    t.tlb_clear->on_mouse_down({});
    t.tlb_clear->on_mouse_up({});
    EXPECT_EQ(im.frame_count, 0);
}

// The switches end off whatever they were, their editors hidden; an open rotation box gives its stamp no
// rotation on the way out.
TEST_F(Reset, SwitchesEndOffAndTheOpenRotationBoxLeavesNoRotation) {
    win->load_step();
    vp::toolbar& t = *win->toolbar;
    auto& im = win->st.imaging;
    const std::vector<tk::PictureBox*> switches = {t.Picture28, t.tlb_both,     t.Picture29, t.tlb_date,
                                                   t.tlb_framenum, t.tlb_draw, t.tlb_pip};
    // Some on, some off: every one ends off.
    t.txtbox_fix();
    t.datefix();
    t.frame_fix();
    t.draw_fix();
    t.pip_fix();
    ASSERT_EQ(t.tlb_date->border_style(), 1);
    ASSERT_TRUE(t.date_p->visible());
    t.date_r->set_border_style(0);  // pressed, then released: the box opens for the date stamp
    t.date_r->on_mouse_up({});
    ASSERT_TRUE(t.rotatebox->visible());
    t.Slider4->set_value(200);
    ASSERT_EQ(im.date_stamp.rotation, 200);

    win->imgreset();

    for (tk::PictureBox* button : switches)
        EXPECT_EQ(button->border_style(), 0) << button->name().toStdString();
    for (tk::Control* editor : std::initializer_list<tk::Control*>{
             t.txt_c, t.text_p, t.text_f, t.text_r, t.both_c, t.both_p, t.both_f, t.both_r, t.time_c, t.time_p,
             t.time_f, t.time_r, t.date_c, t.date_p, t.date_f, t.date_r, t.frame_c, t.frame_p, t.frame_f,
             t.frame_r, t.draw_p, t.pip_p, t.pip_s})
        EXPECT_FALSE(editor->visible()) << editor->name().toStdString();
    EXPECT_FALSE(im.draw.on);
    EXPECT_FALSE(t.s_txt->enabled());
    EXPECT_EQ(t.s_txt->back_color(), 0x00C0C0C0u);
    EXPECT_EQ(im.date_stamp.rotation, 0);
    EXPECT_FALSE(t.rotatebox->visible());
    EXPECT_EQ(im.frame_count, 0);

    // Switched on again, the frame number starts at 1 and the inset is the smallest, at (1, 0).
    t.frame_fix();
    EXPECT_EQ(im.frame_count, 1);
    t.pip_fix();
    EXPECT_EQ(im.pip.size, 1);
    EXPECT_EQ(t.sizenum->caption(), "1");
    EXPECT_EQ(std::make_pair(im.pip.x, im.pip.y), std::make_pair(std::int16_t(1), std::int16_t(0)));
}

}  // namespace

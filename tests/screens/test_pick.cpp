#include <QTimer>

#include "screens_fixture.h"
#include "twips.h"

namespace {

struct Pick : ScreensFixture {
    QWidget* picture() const { return win->PicCopied->widget(); }

    // Releases a Pos label, as the palette's press and release do; `during` runs at the grab given.
    void pick(tk::Label* label, int at_grab, const std::function<void()>& during) {
        const int first = hooked.grabs;
        hooked.on_grab = [=](int n) {
            if (n == first + at_grab)
                during();
        };
        label->on_mouse_down({});
        label->on_mouse_up({});
        hooked.on_grab = nullptr;
    }
};

// Each overlay takes the click's position, in pixels, or in twips for the picture stamp; during the pick the
// hatched frame shows around the picture and the pointer is confined, and everything is undone after it.
TEST_F(Pick, EachTargetTakesTheClickedPosition) {
    start();
    vp::toolbar& t = *win->toolbar;
    auto& im = win->st.imaging;
    struct Case {
        tk::Label* label;
        int target;
        std::function<std::pair<int, int>()> stored;
        bool box;
    };
    const Case cases[] = {
        {t.time_p, vp::pick_time, [&] { return std::pair<int, int>(im.time_stamp.x, im.time_stamp.y); }, true},
        {t.date_p, vp::pick_date, [&] { return std::pair<int, int>(im.date_stamp.x, im.date_stamp.y); }, true},
        {t.both_p, vp::pick_both, [&] { return std::pair<int, int>(im.both_stamp.x, im.both_stamp.y); }, true},
        {t.text_p, vp::pick_text, [&] { return std::pair<int, int>(im.text_stamp.x, im.text_stamp.y); }, true},
        {t.frame_p, vp::pick_frame, [&] { return std::pair<int, int>(im.frame_stamp.x, im.frame_stamp.y); }, true},
        {t.pip_p, vp::pick_pip, [&] { return std::pair<int, int>(im.pip.x, im.pip.y); }, true},
        {t.draw_p, vp::pick_draw, [&] { return std::pair<int, int>(im.draw.x, im.draw.y); }, true},
    };
    pointer.server_confines = true;
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        const QPointF at(10 + n, 20 + 2 * n);
        sound.played.clear();
        win->st.run.make_gif = true;  // a publishing turn's mark is cleared too
        bool seen = false;
        pick(c.label, 2, [&] {
            seen = true;
            EXPECT_EQ(win->st.pick_mode, c.target);
            EXPECT_FALSE(win->st.run.make_gif);
            EXPECT_TRUE(win->fxfx->visible());
            EXPECT_DOUBLE_EQ(win->fxfx->left(), win->PicCopied->left() - 60);
            EXPECT_DOUBLE_EQ(win->fxfx->width(), win->PicCopied->width() + 120);
            EXPECT_EQ(win->SB_SEL->visible(), c.box);
            EXPECT_GT(win->SB_SEL->width(), 0);
            EXPECT_EQ(win->PicCopied->mouse_pointer(), tk::MousePointer::crosshair);
            EXPECT_TRUE(pointer.confined());
            send_mouse(picture(), QEvent::MouseMove, at);
            EXPECT_DOUBLE_EQ(win->SB_SEL->left(), tk::to_twips_x(at.x()));  // the box follows the pointer
            EXPECT_DOUBLE_EQ(win->SB_SEL->top(), tk::to_twips_y(at.y()));
            click(picture(), at);
        });
        ASSERT_TRUE(seen) << c.target;
        const int scale = c.target == vp::pick_draw ? 15 : 1;
        EXPECT_EQ(c.stored(), std::make_pair(int(at.x()) * scale, int(at.y()) * scale)) << c.target;
        EXPECT_EQ(win->st.pick_mode, vp::pick_none);
        EXPECT_FALSE(pointer.confined());
        EXPECT_FALSE(win->fxfx->visible());
        EXPECT_FALSE(win->SB_SEL->visible());
        EXPECT_EQ(win->PicCopied->mouse_pointer(), tk::MousePointer::default_arrow);
        EXPECT_EQ(c.label->border_style(), 1);  // back to its rest look
        EXPECT_EQ(win->st.capture.zoom, 1);     // the ending click is no zoom click
        EXPECT_EQ(sound.played.front(), folder.filePath("pic.wav"));
        EXPECT_EQ(sound.played.back(), folder.filePath("epic.wav"));
        EXPECT_FALSE(QFile::exists(folder.filePath("VELCAP01.GIF")));  // nothing grabbed for the pick is published
    }
    EXPECT_EQ(pointer.confines, 7);
    EXPECT_EQ(pointer.releases, 7);
}

TEST_F(Pick, PointerStartsOnTheStoredPositionAndRightClickStoresToo) {
    start();
    auto& im = win->st.imaging;
    pick(win->toolbar->draw_p, 1, [&] { click(picture(), QPointF(10, 20), Qt::RightButton); });
    EXPECT_EQ(im.draw.x, 150);
    EXPECT_EQ(im.draw.y, 300);
    EXPECT_EQ(win->st.capture.zoom, 1);
    pointer.warps.clear();
    pick(win->toolbar->draw_p, 1, [&] { click(picture(), QPointF(3, 4)); });
    ASSERT_FALSE(pointer.warps.empty());
    EXPECT_EQ(pointer.warps.front(), QPoint(10, 20));  // the next pick starts where the stamp stands

    // A fractional position goes to the nearest pixel, halves to the even one.
    pick(win->toolbar->time_p, 1, [&] { click(picture(), QPointF(2.5, 3.5)); });
    EXPECT_EQ(im.time_stamp.x, 2);
    EXPECT_EQ(im.time_stamp.y, 4);
}

TEST_F(Pick, SelectionBoxOnlyForAnUnrotatedStamp) {
    start();
    auto& im = win->st.imaging;
    im.date_stamp.rotation = 30;
    im.time_stamp.rotation = 45;  // another stamp's rotation plays no part
    bool box_for_date = true, box_for_both = false;
    pick(win->toolbar->date_p, 1, [&] {
        box_for_date = win->SB_SEL->visible();
        EXPECT_TRUE(win->fxfx->visible());
        click(picture(), QPointF(7, 8));
    });
    pick(win->toolbar->both_p, 1, [&] {
        box_for_both = win->SB_SEL->visible();
        click(picture(), QPointF(7, 8));
    });
    EXPECT_FALSE(box_for_date);
    EXPECT_TRUE(box_for_both);
    EXPECT_EQ(im.date_stamp.x, 7);
}

TEST_F(Pick, EmptyTextBecomesNoText) {
    start();
    double box_width = 0, box_height = 0;
    pick(win->toolbar->text_p, 1, [&] {
        box_width = win->SB_SEL->width();
        box_height = win->SB_SEL->height();
        click(picture(), QPointF(30, 40));
    });
    EXPECT_EQ(win->toolbar->s_txt->text(), "NO TEXT");
    EXPECT_EQ(win->st.imaging.text_stamp.x, 30);
    // The box is the text's extent in the stamp's font.
    EXPECT_DOUBLE_EQ(box_width, win->SB_TEXT->width());
    EXPECT_DOUBLE_EQ(box_height, win->SB_TEXT->height());
    EXPECT_EQ(win->SB_TEXT->caption(), "NO TEXT");
}

TEST_F(Pick, InsetBoxIsTheInsetSize) {
    start();
    win->st.imaging.pip.size = 3;
    pick(win->toolbar->pip_p, 1, [&] {
        EXPECT_DOUBLE_EQ(win->SB_SEL->width(), tk::to_twips_x(320 * 3 / 10.0));
        EXPECT_DOUBLE_EQ(win->SB_SEL->height(), tk::to_twips_y(240 * 3 / 10.0));
        click(picture(), QPointF(1, 2));
    });
    EXPECT_EQ(win->st.imaging.pip.y, 2);
}

// Without the server's confinement the picture holds the mouse: a pointer that strays is put back at the
// edge, and a click reported from beyond counts at the edge.
TEST_F(Pick, ThePictureKeepsThePointerInsideWithoutTheServer) {
    start();
    pointer.server_confines = false;
    const double right = win->PicCopied->scale_width() - 1, bottom = win->PicCopied->scale_height() - 1;
    pick(win->toolbar->frame_p, 1, [&] {
        EXPECT_TRUE(win->pick_holds_mouse);
        pointer.warps.clear();
        send_mouse(picture(), QEvent::MouseMove, QPointF(-20, 5000));
        ASSERT_EQ(pointer.warps.size(), 1u);
        EXPECT_EQ(pointer.warps[0], QPoint(0, int(bottom)));
        EXPECT_DOUBLE_EQ(win->SB_SEL->left(), 0);
        send_mouse(picture(), QEvent::MouseMove, QPointF(5, 6));  // inside: left where it is
        EXPECT_EQ(pointer.warps.size(), 1u);
        click(picture(), QPointF(9000, -3));
    });
    EXPECT_EQ(win->st.imaging.frame_stamp.x, int(right));
    EXPECT_EQ(win->st.imaging.frame_stamp.y, 0);
    EXPECT_FALSE(win->pick_holds_mouse);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(Pick, EscEndsWithoutStoring) {
    start();
    pointer.server_confines = true;
    win->st.imaging.time_stamp.x = 33;
    pick(win->toolbar->time_p, 2, [&] { press_esc(win->toolbar->form->widget()); });
    EXPECT_EQ(win->st.pick_mode, vp::pick_none);
    EXPECT_EQ(win->st.imaging.time_stamp.x, 33);
    EXPECT_FALSE(pointer.confined());
    EXPECT_FALSE(win->fxfx->visible());
    // Esc afterwards belongs to the window that has it again.
    press_esc(win->toolbar->form->widget());
}

TEST_F(Pick, RefusedWhileThePictureIsHidden) {
    win->load_step();  // no frame yet: the output picture is hidden
    ASSERT_FALSE(win->PicCopied->visible());
    win->toolbar->time_p->on_mouse_down({});
    win->toolbar->time_p->on_mouse_up({});
    EXPECT_EQ(win->st.pick_mode, vp::pick_none);
    EXPECT_EQ(pointer.confines, 0);
    EXPECT_EQ(win->toolbar->time_p->border_style(), 1);
}

TEST_F(Pick, FrozenPictureStillEndsOnTheClick) {
    start();
    win->toolbar->hold_image();
    ASSERT_TRUE(win->st.capture.frozen);
    const QImage frozen = win->PicCopied->picture();
    const int grabs = hooked.grabs;
    // Frozen, nothing is grabbed: the click comes from the event queue.
    QTimer::singleShot(0, [&] { click(picture(), QPointF(4, 5)); });
    win->toolbar->both_p->on_mouse_up({});
    EXPECT_EQ(win->st.imaging.both_stamp.x, 4);
    EXPECT_EQ(hooked.grabs, grabs);
    EXPECT_EQ(win->PicCopied->picture(), frozen);
    EXPECT_TRUE(win->st.capture.frozen);
}

TEST_F(Pick, PausedOrCountingDownThePickStillWorks) {
    start();
    // Paused: the pause loop pumps; the pick runs inside it.
    QTimer::singleShot(0, [&] {
        pick(win->toolbar->date_p, 1, [&] { click(picture(), QPointF(6, 7)); });
        win->toolbar->pauseall();  // resume
    });
    win->toolbar->pauseall();
    EXPECT_EQ(win->st.imaging.date_stamp.x, 6);

    // A countdown of a publishing turn pumps too.
    win->st.transfer.mode = vp::transfer_mode::intranet;
    win->st.transfer.destpath = folder.filePath("out.gif");
    win->menu_run_Click();
    win->st.schedule.update_interval = 3;
    QTimer::singleShot(0, [&] {
        pick(win->toolbar->frame_p, 1, [&] { click(picture(), QPointF(8, 9)); });
    });
    win->run_turn();
    EXPECT_EQ(win->st.imaging.frame_stamp.x, 8);
    EXPECT_EQ(win->st.pick_mode, vp::pick_none);
}

// The window unloaded during a pick: the pick ends first and the pointer is free again.
TEST_F(Pick, UnloadOrExitDuringAPickFreesThePointer) {
    for (const bool by_exit : {false, true}) {
        SetUp();
        start();
        clock.set_auto_advance(0.25);  // the shutdown's waits of seconds pass in a few reads
        pointer.server_confines = true;
        bool confined_before = false;
        pick(win->toolbar->text_p, 2, [&] {
            confined_before = pointer.confined();
            try {
                by_exit ? win->menu_quit_Click() : win->Form_Unload();
            } catch (const tk::ProgramEnded&) {
            }
        });
        EXPECT_TRUE(confined_before);
        EXPECT_TRUE(program_end.ended);
        EXPECT_FALSE(pointer.confined());
        EXPECT_EQ(win->st.pick_mode, vp::pick_none);
        EXPECT_FALSE(win->fxfx->visible());
        EXPECT_EQ(win->PicCopied->mouse_pointer(), tk::MousePointer::default_arrow);
    }
}

}  // namespace

#include <QTimer>

#include <algorithm>
#include <chrono>

#include "clock.h"
#include "event_counter.h"
#include "pump.h"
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

    // Starts a time pick (the pointer confined by the server, a stored position of 33) and runs `interrupt` at
    // its second grab. Returns the number of grabs from there to the end of the pick, or -1 when the pick ran
    // on (it is ended here then, so the failure shows).
    int interrupt_pick(const std::function<void()>& interrupt) {
        pointer.server_confines = true;
        win->st.imaging.time_stamp.x = 33;
        const int first = hooked.grabs;
        int at = 0;
        bool gave_up = false;
        hooked.on_grab = [&](int n) {
            if (n == first + 2) {
                at = n;
                interrupt();
            } else if (n > first + 50 && !gave_up) {
                gave_up = true;
                win->end_pick();
            }
        };
        win->toolbar->time_p->on_mouse_down({});
        win->toolbar->time_p->on_mouse_up({});
        hooked.on_grab = nullptr;
        return gave_up ? -1 : hooked.grabs - at;
    }

    // The time pick of interrupt_pick is over, its position unchanged, the pointer free and the frame gone.
    void expect_ended_without_storing() const {
        EXPECT_EQ(win->st.pick_mode, vp::pick_none);
        EXPECT_EQ(win->st.imaging.time_stamp.x, 33);
        EXPECT_FALSE(pointer.confined());
        EXPECT_FALSE(win->fxfx->visible());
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

// A click already queued when a pick starts ends it as soon as events are pumped, in the set-up or the first
// grab: it stores its position like any ending click, and neither the confinement (by the server or by the
// picture holding the mouse) nor the selection box outlives the pick.
TEST_F(Pick, QueuedClickEndsThePickWithoutLeavingThePointerConfined) {
    start();
    vp::toolbar& t = *win->toolbar;
    auto& im = win->st.imaging;
    im.date_stamp.rotation = 30;
    struct Case {
        const char* name;
        tk::Label* label;
        std::function<std::pair<int, int>()> stored;
        int scale;
    };
    const Case cases[] = {
        {"unrotated text stamp", t.time_p, [&] { return std::pair<int, int>(im.time_stamp.x, im.time_stamp.y); }, 1},
        {"rotated text stamp", t.date_p, [&] { return std::pair<int, int>(im.date_stamp.x, im.date_stamp.y); }, 1},
        {"picture stamp", t.draw_p, [&] { return std::pair<int, int>(im.draw.x, im.draw.y); }, 15},
        {"inset", t.pip_p, [&] { return std::pair<int, int>(im.pip.x, im.pip.y); }, 1},
    };
    int n = 0;
    for (const bool by_server : {true, false}) {
        pointer.server_confines = by_server;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (by_server ? ", confined by the server" : ", held by the picture"));
            ++n;
            const QPointF at(10 + n, 20 + n);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    picture(), new QMouseEvent(type, at, picture()->mapToGlobal(at), Qt::LeftButton,
                                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                               Qt::NoModifier));
            bool gave_up = false;
            pick(c.label, 50, [&] {
                gave_up = true;  // the queued click never ended the pick: end it so the failure shows
                win->end_pick();
            });
            EXPECT_FALSE(gave_up);
            EXPECT_EQ(c.stored(), std::make_pair(int(at.x()) * c.scale, int(at.y()) * c.scale));
            EXPECT_EQ(win->st.pick_mode, vp::pick_none);
            EXPECT_FALSE(pointer.confined());
            EXPECT_FALSE(win->pick_holds_mouse);
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            EXPECT_FALSE(win->SB_SEL->visible());
            EXPECT_FALSE(win->fxfx->visible());
            EXPECT_EQ(win->PicCopied->mouse_pointer(), tk::MousePointer::default_arrow);
            EXPECT_EQ(c.label->border_style(), 1);
            EXPECT_EQ(win->st.capture.zoom, 1);
        }
    }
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

// Esc ends the pick within the cycle it came in, stores nothing and frees the pointer; the pick takes that Esc,
// and the next one reaches the palette again.
TEST_F(Pick, EscEndsWithoutStoring) {
    start();
    QWidget* palette = win->toolbar->form->widget();
    const Counter reached(palette, QEvent::KeyPress);
    const int after = interrupt_pick([&] { press_esc(palette); });
    EXPECT_GE(after, 0) << "Esc did not end the pick";
    EXPECT_LE(after, 2);  // the rest of its cycle
    expect_ended_without_storing();
    EXPECT_EQ(reached.count, 0);
    press_esc(palette);
    EXPECT_EQ(reached.count, 1);
}

// Minimising the main window during a pick ends it within its cycle, as Esc does.
TEST_F(Pick, MinimisingTheMainWindowEndsThePick) {
    start();
    const int after = interrupt_pick([&] { win->form->widget()->showMinimized(); });
    EXPECT_GE(after, 0) << "the pick ran on";
    EXPECT_LE(after, 2);  // the rest of its cycle
    expect_ended_without_storing();
    EXPECT_EQ(win->toolbar->time_p->border_style(), 1);
}

// Without a picture to click on nothing starts: none shown yet, or the main window minimised (the pointer could
// neither be confined to the picture nor click it). Restored, the pick works again.
TEST_F(Pick, RefusedWhileThePictureIsNotOnTheScreen) {
    struct Case {
        const char* name;
        std::function<void()> hide, restore;
    };
    const Case cases[] = {
        {"no frame yet", [&] { win->load_step(); }, [&] { win->cmdgrab(); }},
        {"main window minimised",
         [&] {
             start();
             win->form->widget()->showMinimized();
             tk::pump();
         },
         [&] {
             win->form->widget()->showNormal();
             tk::pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.hide();
        const int confines = pointer.confines;
        bool started = false;
        hooked.on_grab = [&](int) {
            if (win->st.pick_mode != vp::pick_none) {
                started = true;
                win->end_pick();
            }
        };
        win->toolbar->time_p->on_mouse_down({});
        win->toolbar->time_p->on_mouse_up({});
        hooked.on_grab = nullptr;
        EXPECT_FALSE(started);
        EXPECT_EQ(win->st.pick_mode, vp::pick_none);
        EXPECT_EQ(pointer.confines, confines);
        EXPECT_FALSE(win->fxfx->visible());
        EXPECT_EQ(win->toolbar->time_p->border_style(), 1);

        c.restore();
        pick(win->toolbar->time_p, 1, [&] { click(picture(), QPointF(12, 13)); });
        EXPECT_EQ(win->st.imaging.time_stamp.x, 12);
    }
}

// Frozen, nothing is grabbed and the click comes from the event queue. Each pass waits on the clock as the
// frozen countdown does, so the selection box is redrawn at most once per 50 ms of it, not as fast as the loop
// can spin.
TEST_F(Pick, FrozenPictureStillEndsOnTheClick) {
    start();
    win->toolbar->hold_image();
    ASSERT_TRUE(win->st.capture.frozen);
    const QImage frozen = win->PicCopied->picture();
    const int grabs = hooked.grabs;
    const Counter redraws(win->SB_SEL->widget(), QEvent::Paint);
    const double from = clock.monotonic();
    // The click comes once the pick has run a while.
    QTimer started;
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!win->SB_SEL->visible())
            return;
        started.stop();
        QTimer::singleShot(300, [&] { click(picture(), QPointF(4, 5)); });
    });
    started.start(0);
    win->toolbar->both_p->on_mouse_up({});
    const double span = clock.monotonic() - from;
    EXPECT_EQ(win->st.imaging.both_stamp.x, 4);
    EXPECT_EQ(hooked.grabs, grabs);
    EXPECT_EQ(win->PicCopied->picture(), frozen);
    EXPECT_TRUE(win->st.capture.frozen);
    EXPECT_GE(redraws.count, 1);
    EXPECT_LE(redraws.count, span / 0.05 + 3) << redraws.count << " redraws in " << span << " s";
}

// A device whose every grab fails: the pick goes on with the last frame and ends on the click. Like every grab
// loop it tries at most once per 50 ms of the clock, each try one error line and one error sound; on the real
// clock those 50 ms really pass.
TEST_F(Pick, FailingDeviceIsTriedAtMostTwentyTimesASecond) {
    start();
    const QImage last = win->PicCopied->picture();
    hooked.fail_grabs(true);
    clock.set_auto_advance(0.02);
    sound.played.clear();
    int before = win->st.app.err_count;
    const double from = clock.monotonic();
    pick(win->toolbar->time_p, 20, [&] { click(picture(), QPointF(5, 6)); });
    const double span = clock.monotonic() - from;
    int errors = win->st.app.err_count - before;
    EXPECT_GE(errors, 20);
    EXPECT_LE(errors, span / 0.05 + 1) << errors << " failed grabs in " << span << " s";
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), folder.filePath("error.wav")), errors);
    EXPECT_EQ(win->st.imaging.time_stamp.x, 5);
    EXPECT_EQ(win->PicCopied->picture(), last);
    EXPECT_EQ(win->st.pick_mode, vp::pick_none);

    tk::SystemClock real;
    services.clock = &real;
    before = win->st.app.err_count;
    const auto started = std::chrono::steady_clock::now();
    pick(win->toolbar->date_p, 6, [&] { click(picture(), QPointF(7, 8)); });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    errors = win->st.app.err_count - before;
    EXPECT_GE(errors, 6);
    EXPECT_GE(elapsed.count(), (errors - 1) * 0.05) << errors << " failed grabs";
    EXPECT_EQ(win->st.imaging.date_stamp.x, 7);
    services.clock = &clock;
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

#include "ab_vlpro.h"
#include "quitform.h"
#include "screens_fixture.h"

namespace {

using AboutBox = ScreensFixture;

TEST_F(AboutBox, OpensCentredOnTheMainWindow) {
    win->load_step();
    win->menu("menu_about_vpro")->click();
    vp::ab_vlpro& box = *win->about_box;
    EXPECT_TRUE(box.form->visible());
    EXPECT_EQ(box.form->caption(), "About Velmira PRO");
    EXPECT_DOUBLE_EQ(box.form->left(), win->form->left() + win->form->width() / 2 - box.form->width() / 2);
    EXPECT_DOUBLE_EQ(box.form->top(), win->form->top() + win->form->height() / 2 - box.form->height() / 2);
    EXPECT_FALSE(box.form->in_taskbar());
    box.Command2->click();  // OK
    EXPECT_FALSE(box.form->visible());
    win->menu_about_vpro_Click();  // shown again, the same window
    EXPECT_EQ(win->about_box.get(), &box);
    EXPECT_TRUE(box.form->visible());
}

// The panel climbs 10 twips a step from just below the box, wraps after leaving at the top, and Esc ends
// the scroll; started again it begins from the bottom.
TEST_F(AboutBox, CreditsScrollWrapAndEndOnEsc) {
    win->load_step();
    win->menu_about_vpro_Click();
    vp::ab_vlpro& box = *win->about_box;
    const double start = box.Picture3->top() + box.Picture3->height();
    ASSERT_DOUBLE_EQ(start, 3015);
    int steps = 0, nested = 0;
    std::vector<double> tops;
    box.credits_pause = [&] {
        ++steps;
        tops.push_back(box.creds->top());
        if (steps == 1) {
            EXPECT_EQ(box.form->caption(), "Press ESC to exit");
            EXPECT_FALSE(box.Picture3->visible());
            EXPECT_TRUE(box.creds->visible());
            // Credits started twice: the second start does nothing.
            box.Command1_Click();
            ++nested;
        }
        if (steps == 1410)
            press_esc(box.creds->widget());
    };
    box.Command1->click();
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(steps, 1410);
    EXPECT_DOUBLE_EQ(tops[0], start - 10);
    EXPECT_DOUBLE_EQ(tops[1406], -11055);  // step 1407: the panel has just left at the top
    EXPECT_DOUBLE_EQ(tops[1407], start - 10);  // then it starts again from the bottom
    EXPECT_EQ(box.form->caption(), "About Velmira PRO");
    EXPECT_TRUE(box.Picture3->visible());
    EXPECT_TRUE(box.Command1->visible());
    EXPECT_EQ(box.form->widget()->focusWidget(), box.Command2->widget());  // Enter closes the box again
    EXPECT_FALSE(box.creds->visible());

    // Esc on the window itself, this time.
    tops.clear();
    steps = 0;
    box.credits_pause = [&] {
        tops.push_back(box.creds->top());
        if (++steps == 3)
            press_esc(box.form->widget());
    };
    box.Command1_Click();
    EXPECT_EQ(steps, 3);
    EXPECT_DOUBLE_EQ(tops[0], start - 10);
    EXPECT_FALSE(box.creds->visible());
}

TEST_F(AboutBox, OkOrClosingDuringTheCreditsEndsTheScroll) {
    win->load_step();
    win->menu_about_vpro_Click();
    vp::ab_vlpro& box = *win->about_box;
    for (const bool by_window_manager : {false, true}) {
        win->menu_about_vpro_Click();
        int steps = 0;
        box.credits_pause = [&] {
            if (++steps == 5) {
                if (by_window_manager)
                    box.form->user_close();
                else
                    box.Command2_Click();
            }
        };
        box.Command1_Click();
        EXPECT_EQ(steps, 5);
        EXPECT_FALSE(box.form->visible());
        EXPECT_FALSE(box.creds->visible());
        EXPECT_EQ(box.form->caption(), "About Velmira PRO");
    }
}

using Goodbye = ScreensFixture;

TEST_F(Goodbye, ExitShowsTheGoodbyeWindowThenEnds) {
    for (const bool sfx : {true, false}) {
        SetUp();
        win->load_step();
        clock.set_auto_advance(0.25);  // the shutdown's waits of seconds pass in a few reads
        win->st.audio.sfx_on = sfx;
        sound.played_to_end.clear();
        EXPECT_THROW(win->menu_quit_Click(), tk::ProgramEnded);
        EXPECT_TRUE(program_end.ended);
        ASSERT_TRUE(win->goodbye);
        vp::quitform& bye = *win->goodbye;
        EXPECT_DOUBLE_EQ(bye.form->left(), win->form->left() + 1252);
        EXPECT_DOUBLE_EQ(bye.form->top(), win->form->top() + 2927);
        EXPECT_DOUBLE_EQ(bye.betaver->font().size, 45);  // grown from 1 in steps of 4
        EXPECT_EQ(bye.betaver->caption(), "BETA 3");
        EXPECT_FALSE(bye.form->topmost());
        EXPECT_FALSE(bye.form->visible());  // hidden before the end, with the main window
        EXPECT_FALSE(win->form->visible());
        if (sfx) {
            ASSERT_EQ(sound.played_to_end.size(), 1u);
            EXPECT_EQ(sound.played_to_end[0], folder.filePath("goodbye.wav"));
        } else {
            EXPECT_TRUE(sound.played_to_end.empty());
        }
        // The folder holds no pictures: a plain white window.
        EXPECT_TRUE(bye.background->picture().isNull());
    }
}

TEST_F(Goodbye, TextGrowsThroughTheTwelveSizes) {
    win->load_step();
    win->goodbye = std::make_unique<vp::quitform>(*win);
    std::vector<double> sizes;
    double width_before = 0;
    bool grows = true;
    // Each shown size is seen by the pause after it.
    auto* bye = win->goodbye.get();
    win->st.audio.sfx_on = false;
    clock.set_auto_advance(0.01);
    hooked.on_grab = nullptr;
    struct Watch : QObject {
        std::function<void()> f;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show)
                f();
            return false;
        }
    } watch;
    watch.f = [&] {
        sizes.push_back(bye->betaver->font().size);
        grows = grows && bye->betaver->width() >= width_before;
        width_before = bye->betaver->width();
    };
    bye->betaver->widget()->installEventFilter(&watch);
    bye->Form_Load();
    const std::vector<double> expected = {1, 1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45};
    EXPECT_EQ(sizes, expected);  // first with the window, then once per step
    EXPECT_TRUE(grows);
    EXPECT_TRUE(bye->form->topmost());
}

}  // namespace

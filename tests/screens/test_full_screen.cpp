#include "bigimage.h"
#include "screens_fixture.h"
#include "system_info.h"

namespace {

using FullScreen = ScreensFixture;

QRgb centre_of(const QImage& img) { return img.pixel(img.width() / 2, img.height() / 2); }

TEST_F(FullScreen, OpensOverTheScreenFollowsTheFramesAndEscCloses) {
    start();
    win->menu("menu_fullscreen")->click();
    ASSERT_TRUE(win->full_screen_window);
    vp::bigimage& view = *win->full_screen_window;
    EXPECT_TRUE(win->st.capture.full_screen);
    EXPECT_TRUE(view.form->visible());
    EXPECT_EQ(view.form->caption(), "Velmira PRO Full Screen : Press ESC to exit");
    EXPECT_FALSE(view.form->in_taskbar());
    const QSize screen = tk::screen_size_pixels();
    EXPECT_EQ(view.bigimg->image_width(), screen.width());
    EXPECT_EQ(view.bigimg->image_height(), screen.height());
    EXPECT_EQ(centre_of(view.bigimg->image()), centre_of(win->PicCopied->picture()));

    // Each composed frame reaches the view: zoomed in, the centre of the frame fills it.
    for (int frame = 0; frame < 3; ++frame) {
        win->st.capture.zoom = std::int16_t(3 + frame * 3);
        win->cmdgrab();
        EXPECT_EQ(view.bigimg->image().pixel(0, 0), win->PicCopied->picture().pixel(0, 0)) << frame;
    }

    press_esc(view.bigimg->widget());  // Esc with the focus in the picture
    EXPECT_FALSE(win->st.capture.full_screen);
    EXPECT_FALSE(view.form->visible());
    const QImage before = view.bigimg->image();
    win->st.capture.zoom = 1;
    win->cmdgrab();
    EXPECT_EQ(view.bigimg->image(), before);  // no longer painted

    // Esc on the window, and the window manager's close, take the same path.
    win->scrsave();
    press_esc(view.form->widget());
    EXPECT_FALSE(win->st.capture.full_screen);
    win->scrsave();
    view.form->user_close();
    EXPECT_FALSE(win->st.capture.full_screen);
    EXPECT_FALSE(view.form->visible());
    // Other keys do nothing.
    win->scrsave();
    press_key(view.bigimg->widget(), Qt::Key_A, "a");
    EXPECT_TRUE(win->st.capture.full_screen);
}

TEST_F(FullScreen, ChosenTwiceOneWindowWithTheLatestPicture) {
    start();
    win->scrsave();
    vp::bigimage* first = win->full_screen_window.get();
    win->st.capture.zoom = 9;
    win->cmdgrab();
    win->st.capture.full_screen = false;  // the pipeline stops painting: only scrsave paints now
    win->st.capture.zoom = 1;
    win->cmdgrab();
    win->toolbar->screensaver->on_mouse_down({});
    win->toolbar->screensaver->on_mouse_up({});
    EXPECT_EQ(win->full_screen_window.get(), first);
    EXPECT_TRUE(win->st.capture.full_screen);
    EXPECT_EQ(first->bigimg->image().pixel(0, 0), win->PicCopied->picture().pixel(0, 0));
}

TEST_F(FullScreen, BeforeTheFirstFrameShowsTheInitialPicture) {
    win->load_step();
    win->scrsave();
    EXPECT_TRUE(win->st.capture.full_screen);
    EXPECT_EQ(centre_of(win->full_screen_window->bigimg->image()), centre_of(win->PicCopied->image()));
}

// Left raises the step, right lowers it, within 1 to 9; every button rewrites status panel 5. The same on
// the full-screen picture and on the output picture while no pick runs.
TEST_F(FullScreen, ZoomClicks) {
    struct Case {
        int from;
        Qt::MouseButton button;
        int to;
    };
    const Case cases[] = {{1, Qt::LeftButton, 2},  {9, Qt::LeftButton, 9},    {1, Qt::RightButton, 1},
                          {9, Qt::RightButton, 8}, {5, Qt::MiddleButton, 5}, {1, Qt::MiddleButton, 1}};
    start();
    win->scrsave();
    for (QWidget* target : {win->full_screen_window->bigimg->widget(), win->PicCopied->widget()})
        for (const Case& c : cases) {
            win->st.capture.zoom = std::int16_t(c.from);
            win->status->set_panel_text(vp::panel_zoom, "x");
            send_mouse(target, QEvent::MouseButtonPress, QPointF(5, 5), c.button);
            send_mouse(target, QEvent::MouseButtonRelease, QPointF(5, 5), c.button);
            EXPECT_EQ(win->st.capture.zoom, c.to) << c.from << " " << int(c.button);
            EXPECT_EQ(win->status->panel_text(vp::panel_zoom), QString::number(c.to));
        }
}

}  // namespace

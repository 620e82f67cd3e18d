/*
 * Tests what load_step leaves behind and what the window does at start-up, on CoreFixture's fake
 * clock, sound, dialogs and capture system. The start values come from the state read after
 * load_step, and the dialogs load_step opens are answered from a timer that fires inside their
 * waits. A refused connection ends the program through tk::ProgramEnded and the fake program end.
 * The remaining tests measure the palette (toolbar) and its tab pages against the main window,
 * then check menu disabling, the uptime tick and one main-loop pass.
 */
#include <QTimer>
#include <QWidget>

#include "fixture.h"
#include "twips.h"

namespace {

using Startup = CoreFixture;

TEST_F(Startup, StartValuesAfterTheLoadStep) {
    win->program_folder = folder.path();  // no trailing slash: one is added
    win->load_step();
    const vp::shared_state& st = win->st;
    EXPECT_EQ(st.app.app_path, folder.path() + "/");
    EXPECT_EQ(st.schedule.update_interval, 5);
    EXPECT_EQ(st.capture.zoom, 1);
    EXPECT_TRUE(st.audio.sfx_on);
    EXPECT_FALSE(st.run.running);
    EXPECT_FALSE(st.run.make_gif);
    EXPECT_EQ(st.run.next_slot, 1);
    EXPECT_EQ(st.imaging.draw.pic, 1);
    EXPECT_EQ(st.imaging.draw.rop, vp::SRCCOPY);
    EXPECT_EQ(st.pick_mode, vp::pick_none);
    EXPECT_FALSE(st.schedule.auto_armed);
    for (const vp::stamp_settings* s : {&st.imaging.time_stamp, &st.imaging.date_stamp, &st.imaging.both_stamp,
                                        &st.imaging.text_stamp, &st.imaging.frame_stamp}) {
        EXPECT_EQ(s->x, 1);
        EXPECT_EQ(s->y, 1);
        EXPECT_EQ(s->rotation, 0);
        EXPECT_EQ(s->font_name, "Arial");
        EXPECT_EQ(s->font_size, "8");
        EXPECT_EQ(s->font_bold, "True");
        EXPECT_EQ(s->font_italic, "False");
    }
    EXPECT_EQ(st.imaging.time_stamp.color, 0x0000FF00u);
    EXPECT_EQ(st.imaging.date_stamp.color, 0x000000FFu);
    EXPECT_EQ(st.imaging.text_stamp.color, 0x0000FFFFu);
    EXPECT_EQ(st.imaging.frame_stamp.color, 0x00FF00FFu);
    EXPECT_EQ(st.audio.vol_left, 0xFFFF);
    EXPECT_EQ(st.audio.vol_right, 0xFFFF);
    EXPECT_TRUE(st.capture.connected);
    EXPECT_GT(win->fontlist->list_count(), 0);
    EXPECT_EQ(win->toolbar->auto_on->value(), 0);
    // The palette takes the main window's full height.
    EXPECT_DOUBLE_EQ(win->toolbar->form->height(), win->form->height());
    // Menus enabled and the palette shown beside the window, flush with its right edge.
    for (const char* heading : {"menu_file", "menu_config", "menu_dum_video", "menu_logz", "menu_help",
                                "menu_audio_dum", "menu_dum_trouble"})
        EXPECT_TRUE(win->menu(heading)->enabled()) << heading;
    EXPECT_FALSE(win->menu("menu_stop")->enabled());
    EXPECT_TRUE(win->toolbar->form->visible());
    EXPECT_DOUBLE_EQ(win->toolbar->form->left(), win->form->left() + win->form->width());
    EXPECT_DOUBLE_EQ(win->toolbar->form->top(), win->form->top());
}

TEST_F(Startup, VolumeHalvesGoToTheChannels) {
    // The low 16 bits go to the left channel and the high 16 to the right: 0x12345678 gives 0x5678
    // and 0x1234.
    sound.volume = 0x12345678;
    win->load_step();
    EXPECT_EQ(win->st.audio.vol_left, 0x5678);
    EXPECT_EQ(win->st.audio.vol_right, 0x1234);
}

// Profiles are .VLP files and presets .VLS files. When profiles exist the loader panel opens and
// presets go unreported; presets alone open the preset manager; with neither, no panel opens.
TEST_F(Startup, ProfilesAndPresetsFound) {
    struct Case {
        std::vector<QString> files;
        QString lines;
        int loader_opened, manager_opened;
    };
    const Case cases[] = {
        {{}, "SYS: No profiles detected\r\nSYS: No presets detected", 0, 0},
        {{"A.VLS", "B.VLS"}, "SYS: No profiles detected\r\nSYS: 2 presets detected", 0, 1},
        {{"1.VLP", "2.VLP", "3.VLP", "A.VLS"}, "SYS: 3 profiles detected", 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh window for each case; the case's files are removed at the end, so the next case
        // starts from an empty folder.
        SetUp();
        for (const QString& f : c.files)
            touch(f);
        int loader = 0, manager = 0;
        // Closes whichever panel opens, as the user would, from inside its wait.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (win->prof_load->visible()) {
                ++loader;
                EXPECT_FALSE(win->toolbar->form->visible());  // the palette comes after the panel is closed
                win->Command12->click();
            }
            if (win->pset_mgr->visible()) {
                ++manager;
                win->Command2->click();
            }
        });
        closer.start(1);
        win->load_step();
        EXPECT_TRUE(activity().endsWith("SYS: Select a capture device.\r\n" + c.lines)) << activity().toStdString();
        EXPECT_EQ(loader, c.loader_opened);
        EXPECT_EQ(manager, c.manager_opened);
        for (const QString& f : c.files)
            QFile::remove(folder.filePath(f));
    }
}

TEST_F(Startup, DisplayColoursAsSevenDigits) {
    // The count is shown as its last seven digits with leading zeros, so 16777216 loses its
    // leading 1.
    const std::pair<int, const char*> cases[] = {{256, "0000256"}, {65536, "0065536"}, {16777216, "6777216"}};
    for (const auto& [colors, text] : cases) {
        SetUp();
        win->st.app.screen_colors = colors;
        win->load_step();
        EXPECT_EQ(win->toolbar->qz_syscolors->caption(), text);
    }
}

TEST_F(Startup, NoConnectionShowsTheMessageAndEndsAtOnce) {
    // With the connection refused, load_step shows one message and throws after the program end is
    // called.
    capture_system.config().refuse_connect = true;
    EXPECT_THROW(win->load_step(), tk::ProgramEnded);
    EXPECT_TRUE(program_end.ended);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "msgbox");
    EXPECT_EQ(dialogs.calls[0].text, "The selected driver could not connect to the device.");
    EXPECT_EQ(dialogs.calls[0].style, 64);
    EXPECT_EQ(dialogs.calls[0].title, "VP Device Failure");
    // The run ends before the bye line, before the profile search and before the palette is shown.
    EXPECT_FALSE(activity().contains("Bye"));
    EXPECT_FALSE(activity().contains("profiles"));
    EXPECT_FALSE(win->toolbar->form->visible());
}

TEST_F(Startup, TabPagesCoverTheStripsClientArea) {
    win->do_tabstrip();
    const tk::TabStrip* strip = win->toolbar->tabstrip;
    for (const tk::PictureBox* page : win->toolbar->tt) {
        EXPECT_DOUBLE_EQ(page->left(), strip->client_left());
        EXPECT_DOUBLE_EQ(page->top(), strip->client_top());
        EXPECT_DOUBLE_EQ(page->width(), strip->client_width());
        EXPECT_DOUBLE_EQ(page->height(), strip->client_height());
    }
}

// The palette takes the main window's height, which counts the menu bar above the main window's client area:
// every control on every page lies inside the palette's window, and the output picture stays clear of the
// main window's status bar.
TEST_F(Startup, PalettePagesAndTheOutputPictureShowWhole) {
    win->load_step();
    const QWidget* palette = win->toolbar->form->widget();
    for (const tk::PictureBox* page : win->toolbar->tt)
        for (const tk::Control* c : page->children()) {
            // The bottom edge of each control, mapped into the palette's coordinates, must not
            // pass the palette's height.
            const int bottom = c->widget()->mapTo(palette, QPoint(0, c->widget()->height())).y();
            EXPECT_LE(bottom, palette->height()) << page->name().toStdString() << " " << c->name().toStdString();
        }
    // The bottom of the view, converted from twips to pixels.
    const int view_bottom = tk::to_pixels_y(vp::velmira::kViewTop + vp::velmira::kViewHeight);
    EXPECT_LE(view_bottom, win->status->widget()->y());  // both on the client area, where m1 starts at the top
}

TEST_F(Startup, DisableMenusHidesThePalette) {
    win->load_step();
    win->disable_menus();
    EXPECT_FALSE(win->toolbar->form->visible());
    for (const char* name : {"menu_file", "menu_run", "menu_quit", "menu_audio_dum", "menu_config"})
        EXPECT_FALSE(win->menu(name)->enabled()) << name;
}

TEST_F(Startup, TickCountsTenthsExactly) {
    // Ten ticks give exactly 1.0, so uptime comes from a whole count of tenths rather than from
    // added fractions.
    for (int i = 0; i < 10; ++i)
        win->vptime_Timer();
    EXPECT_DOUBLE_EQ(win->st.app.uptime, 1.0);
    // 6,048,000 tenths of a second make a week; one more tick reaches 24,192,000 tenths, which is
    // 2,419,200 seconds exactly.
    win->st.app.uptime_ticks = 6'048'000 * 4 - 1;  // four weeks of ticks
    win->vptime_Timer();
    EXPECT_EQ(win->st.app.uptime, 2419200.0);
}

// A single pass grabs at least one frame and clears cancel_publish.
TEST_F(Startup, MainLoopPassRunsATurnAndClearsCancel) {
    win->load_step();
    win->st.run.cancel_publish = true;
    const int before = capture_system.frames_grabbed();
    win->main_loop_pass();
    EXPECT_FALSE(win->st.run.cancel_publish);
    EXPECT_GT(capture_system.frames_grabbed(), before);
}

}  // namespace

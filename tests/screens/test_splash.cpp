#include <QImage>

#include "about.h"
#include "pump.h"
#include "screens_fixture.h"
#include "system_info.h"
#include "twips.h"

namespace {

constexpr QRgb kGround = 0xFF000033;  // a palette colour: the splash keeps it as it is

struct Splash : ScreensFixture {
    std::unique_ptr<vp::about> splash;
    int main_loads = 0;

    void make_splash() {
        splash = std::make_unique<vp::about>(services, folder.path() + "/");
        splash->load_main_window = [this] { ++main_loads; };
        // Waits pass on the fake clock at once.
        splash->pause = [this](double secs) {
            clock.advance(secs);
            tk::pump();
        };
    }

    void write_pictures() {
        QImage ground(412, 420, QImage::Format_RGB32);
        ground.fill(kGround);
        ASSERT_TRUE(ground.save(folder.filePath("splash.bmp")));
        // White ground with a black block: merged, the block turns white and the ground changes nothing.
        for (const char* name : {"prismel.bmp", "startsplash.bmp"}) {
            QImage pic(40, 12, QImage::Format_RGB32);
            pic.fill(Qt::white);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    pic.setPixel(x, y, qRgb(0, 0, 0));
            ASSERT_TRUE(pic.save(folder.filePath(name)));
        }
    }
};

TEST_F(Splash, ShowsTheSystemMergesThePicturesGreetsThenLoadsTheMainWindow) {
    write_pictures();
    make_splash();
    splash->version_query = [] { return std::uint32_t(0x0004); };
    splash->Form_Load();

    const QSize screen = tk::screen_size_pixels();
    EXPECT_EQ(splash->verbox->caption(), "Using Microsoft Windows 95");
    EXPECT_EQ(splash->vidbox->caption(), QString("Video Mode:%1 x %2").arg(screen.width()).arg(screen.height()));
    EXPECT_EQ(splash->colorbox->caption(), "Colors:256");
    EXPECT_EQ(splash->screen_colors, 256);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], folder.filePath("welcome.wav"));
    EXPECT_EQ(main_loads, 1);
    // Grown to its full size, centred, topmost.
    EXPECT_DOUBLE_EQ(splash->form->width(), vp::about::kWidth);
    EXPECT_DOUBLE_EQ(splash->form->height(), vp::about::kHeight);
    EXPECT_DOUBLE_EQ(splash->form->left(), (tk::to_twips_x(screen.width()) - vp::about::kWidth) / 2);
    EXPECT_TRUE(splash->form->topmost());
    EXPECT_TRUE(splash->form->visible());

    const QImage shown = splash->surface->image();
    EXPECT_EQ(shown.pixel(102, 127), 0xFFFFFFFFu);  // the logo's ink, inverted
    EXPECT_EQ(shown.pixel(80, 10), 0xFFFFFFFFu);    // the title's ink
    EXPECT_EQ(shown.pixel(102 + 20, 127 + 8), kGround);  // the logo's white ground left the splash alone
    EXPECT_EQ(shown.pixel(300, 250), kGround);
    // The main panel takes the background as it was, without the merged pictures.
    EXPECT_EQ(splash->picture().pixel(102, 127), kGround);
}

TEST_F(Splash, VersionTexts) {
    struct Case {
        std::uint32_t version;
        const char* number;
        const char* shown;
    };
    const Case cases[] = {
        {0x0004, "4.00", "Using Microsoft Windows 95"},
        {0x0A04, "4.10", "Using Microsoft Windows NT"},
        {0x3303, "3.51", "Using Microsoft Windows NT"},
        {0x0106, "6.01", "Using Microsoft Windows NT"},
    };
    make_splash();
    for (const Case& c : cases) {
        splash->version_query = [&] { return c.version; };
        EXPECT_EQ(splash->WindowsVersion(), c.number);
        splash->run_splash();
        EXPECT_EQ(splash->verbox->caption(), c.shown) << c.number;
    }
    // The system's own query gives one of the two texts.
    EXPECT_EQ(tk::version_from_release("6.1.0-18-amd64"), 0x0106u);
    EXPECT_EQ(tk::version_from_release("4.0"), 0x0004u);
    EXPECT_EQ(tk::version_from_release("none"), 0u);
}

TEST_F(Splash, ColoursOfTheDisplay) {
    EXPECT_EQ(vp::device_colors_of(1, 8), 256);
    EXPECT_EQ(vp::device_colors_of(1, 16), 65536);
    EXPECT_EQ(vp::device_colors_of(1, 24), 16777216);
    EXPECT_EQ(vp::device_colors_of(1, 32), INT32_MAX);  // 2 to the 32nd does not fit: the largest count
    EXPECT_EQ(vp::device_colors_of(0, 8), 0);
}

// The hold lasts until four seconds past the time of day rounded to the second, on the monotonic clock,
// also across midnight.
TEST_F(Splash, HoldsAboutFourSecondsAlsoAcrossMidnight) {
    struct Case {
        QTime time;
        double hold;
    };
    const Case cases[] = {{QTime(12, 0, 0, 400), 3.6}, {QTime(12, 0, 0, 600), 4.4}, {QTime(23, 59, 58, 700), 4.3}};
    make_splash();
    for (const Case& c : cases) {
        clock.set_time_of_day(c.time);
        const double start = clock.monotonic();
        splash->run_splash();
        const double elapsed = clock.monotonic() - start;
        // The grow and the wipe add their few short pauses.
        EXPECT_GE(elapsed, c.hold) << c.time.toString().toStdString();
        EXPECT_LT(elapsed, c.hold + 0.5) << c.time.toString().toStdString();
    }
}

TEST_F(Splash, MissingPicturesAndSoundGiveAPlainSplash) {
    make_splash();  // the folder holds no pictures
    sound.played.clear();
    tk::SilentSound silent;
    services.sound = &silent;
    splash->Form_Load();
    EXPECT_EQ(main_loads, 1);
    EXPECT_TRUE(splash->picture().isNull());
}

// The window manager's close (the only way to reach the borderless splash) arrives while it greets.
TEST_F(Splash, ClosingTheSplashDoesNotStopTheStart) {
    struct ClosingSound : tk::FakeSound {
        std::function<void()> on_play;
        bool play_async(const std::string& path) override {
            if (on_play)
                on_play();
            return FakeSound::play_async(path);
        }
    } closing;
    services.sound = &closing;
    make_splash();
    closing.on_play = [this] { splash->form->user_close(); };
    splash->Form_Load();
    EXPECT_EQ(main_loads, 1);
    EXPECT_EQ(closing.played.size(), 1u);
}

TEST_F(Splash, TheMainWindowTakesItsPictureAndHidesIt) {
    write_pictures();
    make_splash();
    splash->run_splash();
    win->splash = splash.get();
    win->load_step();
    EXPECT_EQ(win->m1->picture(), splash->picture());
    EXPECT_EQ(win->toolbar->form->picture(), splash->picture());
    EXPECT_FALSE(splash->form->visible());
    EXPECT_FALSE(splash->form->topmost());
    EXPECT_TRUE(win->form->visible());
}

}  // namespace

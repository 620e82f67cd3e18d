// Review tool, not a test: starts the main window on the fake device, switches the five text stamps on at
// their own places (the time stamp turned by 30 degrees, the text stamp in two lines) and saves a picture of
// the screen after a few frames. Run under a virtual X server:
//   stamps_shot <program folder> <out.png>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

#include "clock.h"
#include "dialogs.h"
#include "platform/capture/capture.h"
#include "platform/capture/fake_capture.h"
#include "program_end.h"
#include "pump.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: stamps_shot <program folder> <out.png>\n");
        return 2;
    }
    tk::SystemClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::FakeSound sound;
    capture::Clipboard clipboard;
    capture::FakeCaptureSystem capture_system{clipboard};
    tk::Services services{&clock, &dialogs, &program_end, &sound, &capture_system, &clipboard};

    auto* win = new vp::velmira(services);
    win->program_folder = QString::fromLocal8Bit(argv[1]);
    win->driver_list->on_shown = [win] { win->driver_list->Command1->click(); };
    win->st.app.screen_colors = 256;
    win->load_step();
    auto& im = win->st.imaging;
    struct Place {
        vp::stamp_settings* s;
        int x, y, rotation;
    };
    for (const Place& p : {Place{&im.time_stamp, 40, 150, 30}, Place{&im.date_stamp, 8, 6, 0},
                           Place{&im.both_stamp, 150, 6, 0}, Place{&im.text_stamp, 8, 40, 0},
                           Place{&im.frame_stamp, 250, 200, 0}}) {
        p.s->x = std::int16_t(p.x);
        p.s->y = std::int16_t(p.y);
        p.s->rotation = std::int16_t(p.rotation);
    }
    im.text_stamp.font_size = QStringLiteral("12");
    win->toolbar->s_txt->set_text(QStringLiteral("Gate 7\r\nNorth side"));
    vp::toolbar& bar = *win->toolbar;
    for (auto toggle : {&vp::toolbar::timefix, &vp::toolbar::datefix, &vp::toolbar::both_fix,
                        &vp::toolbar::txtbox_fix, &vp::toolbar::frame_fix})
        (bar.*toggle)();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000)
        win->main_loop_pass();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::_Exit(0);  // windows live until the process ends
}

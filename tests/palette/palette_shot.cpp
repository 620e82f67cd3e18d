// Review tool, not a test: starts the main window on fake devices in the program folder, lets the palette
// stand beside it and saves a picture of the whole screen. Run under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" palette_shot <program folder> <out.png>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTime>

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
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: palette_shot <program folder> <out.png> [tab to show, 1 to 5]\n");
        return 2;
    }
    tk::SystemClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::FakeSound sound;
    capture::Clipboard clipboard;
    capture::FakeCaptureSystem capture_system{clipboard};
    tk::Services services;
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.program_end = &program_end;
    services.sound = &sound;
    services.capture = &capture_system;
    services.clipboard = &clipboard;

    auto* win = new vp::velmira(services);
    win->program_folder = QString::fromLocal8Bit(argv[1]);
    win->driver_list->on_shown = [win] { win->driver_list->Command1->click(); };
    win->st.app.screen_colors = 256;
    win->load_step();
    win->form->show();
    win->toolbar->tip->set_caption(win->toolbar->tlb_hold->tag);  // as if the pointer rested on a button
    if (argc == 4)
        win->toolbar->tabstrip->select(QString::fromLocal8Bit(argv[3]).toInt());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        tk::pump();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::_Exit(0);  // windows live until the process ends
}

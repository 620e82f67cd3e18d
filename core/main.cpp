/*
 * Builds each platform service as a local of main and gives all of them to one Services record by
 * pointer. It then creates the main window, registers the GIF server and opens help over the main
 * form. The splash's load is queued to run once the event loop starts, and it ends by copying the
 * screen colors to the main window and loading it.
 */
#include <QApplication>
#include <QTimer>

#include <memory>

#include "clock.h"
#include "dialogs.h"
#include "ftp_client.h"
#include "about.h"
#include "platform/capture/capture.h"
#include "platform/capture/gst_capture.h"
#include "platform/help/help_window.h"
#include "platform/pointer/pointer.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound_player.h"
#include "program_end.h"
#include "sealing.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    tk::SystemClock clock;
    tk::QtDialogs dialogs;
    tk::ProcessEnd program_end;
    sound::SoundPlayer sound;
    sound::SystemLauncher launcher;
    capture::Clipboard clipboard;
    // Capture is built over the clipboard, which is declared earlier and so outlives it.
    std::unique_ptr<capture::CaptureSystem> capture_system = capture::make_gstreamer_capture(clipboard);
    ftp::FtpClient ftp_client;
    std::unique_ptr<pointer::Pointer> pointer = pointer::make_system_pointer();
    seal::SodiumSealer sealer(seal::default_key_file());

    // Every member points at a local above, valid only while main's frame lives.
    tk::Services services;
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.program_end = &program_end;
    services.sound = &sound;
    services.capture = capture_system.get();
    services.clipboard = &clipboard;
    services.launcher = &launcher;
    services.ftp = &ftp_client;
    services.pointer = pointer.get();
    services.sealer = &sealer;

    // Windows live until the process ends; the program ends through program_end, never by returning.
    auto* main_window = new vp::velmira(services);
    main_window->register_gif_server();
    services.help = new help::HelpWindow(main_window->form->widget());
    // The splash is the first window: its load ends by loading the main window.
    auto* splash = new vp::about(services, main_window->program_folder + QLatin1Char('/'));
    main_window->splash = splash;
    // Screen colors are copied before Form_Load so the main window's load sees them.
    splash->load_main_window = [main_window, splash] {
        main_window->st.app.screen_colors = splash->screen_colors;
        main_window->Form_Load();
    };
    // A zero delay runs the splash load once app.exec has started the event loop.
    QTimer::singleShot(0, [splash] { splash->Form_Load(); });
    return app.exec();
}

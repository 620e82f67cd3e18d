// Run, Stop, Pause and Exit, the end of a run, and the shutdown that ends the program.
#include <exception>

#include "clock.h"
#include "platform/capture/capture.h"
#include "program_end.h"
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

// The four controls that show the run state always change together.
void show_running(velmira& w) {
    w.menu("menu_stop")->set_enabled(true);
    w.toolbar->Picture27->show();
    w.menu("menu_run")->set_enabled(false);
    w.toolbar->Picture34->hide();
}

void show_idle(velmira& w) {
    w.menu("menu_stop")->set_enabled(false);
    w.toolbar->Picture27->hide();
    w.menu("menu_run")->set_enabled(true);
    w.toolbar->Picture34->show();
}

// Whether the settings of the chosen transfer mode are complete. FTP fields holding blanks count as
// filled; an intranet path of blanks does not, since the copy would write a file named by the blanks
// into the working folder.
bool transfer_configured(const transfer_settings& t) {
    if (t.mode == transfer_mode::intranet)
        return !t.destpath.trimmed().isEmpty();
    return !t.hostaddr.isEmpty() && !t.destpath.isEmpty() && !t.username.isEmpty() && !t.password.isEmpty();
}

// The capture driver's disconnect and its window's close. The capture layer reports refusals by its
// results; only a fault of the layer itself counts as a failed disconnect.
bool disconnect_device(velmira& w) {
    try {
        if (w.services.capture) {
            const auto window = capture::Hwnd(std::uint32_t(w.st.capture.hCapWnd));
            w.services.capture->SendMessage(window, capture::WM_CAP_DRIVER_DISCONNECT, 0, 0);
            w.services.capture->SendMessage(window, capture::WM_CLOSE, 0, 0);
        }
        w.closecopied();
        w.wait(1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void velmira::init_run_control() {
    holdtimer = std::make_unique<tk::Timer>("holdtimer", 1000, false);
    holdtimer->on_tick = [this] { holdtimer_Timer(); };

    const std::pair<const char*, void (velmira::*)()> handlers[] = {
        {"menu_run", &velmira::menu_run_Click},
        {"menu_stop", &velmira::menu_stop_Click},
        {"menu_pause", &velmira::menu_pause_Click},
        {"menu_quit", &velmira::menu_quit_Click},
        {"menu_freeze", &velmira::menu_freeze_Click},
        {"menu_volup", &velmira::volup},
        {"menu_voldown", &velmira::voldown},
        {"menu_soundfxtog", &velmira::menu_soundfxtog_Click},
        {"menu_sysmix", &velmira::smixer},
        {"menu_help_contents", &velmira::showhelp},
    };
    for (const auto& [name, handler] : handlers)
        menu(name)->on_click = [this, h = handler] { (this->*h)(); };
    toolbar->slider1->on_change = [t = toolbar.get()] { t->slider1_Change(); };
    toolbar->Slider2->on_change = [t = toolbar.get()] { t->Slider2_Change(); };
    toolbar->Slider3->on_change = [t = toolbar.get()] { t->Slider3_Change(); };
    // The close box runs the shutdown; the window itself is never destroyed.
    form->on_query_unload = [this] { Form_Unload(); };
}

void velmira::menu_run_Click() {
    if (!transfer_configured(st.transfer)) {
        statusupd(st.transfer.mode == transfer_mode::intranet
                      ? QStringLiteral("SYS: Intranet image path not configured.")
                      : QStringLiteral("SYS: Internet FTP settings not configured."));
        return;
    }
    statusupd(QStringLiteral("SYS: Starting at ") + services.clock->time_text().trimmed());
    traceftp->set_text(QStringLiteral("Starting new connection at ") + services.clock->time_text().trimmed() +
                       QStringLiteral("\r\n"));
    show_waiting();
    show_running(*this);
    st.run.cancel_publish = false;
    st.run.running = true;
}

void velmira::menu_stop_Click() {
    statusupd(QStringLiteral("USR: Stopped"));
    st.run.running = false;
    end_run();
}

void velmira::end_run() {
    if (st.schedule.auto_armed) {
        st.schedule.auto_armed = false;
        toolbar->auto_on->set_value(0);
        statusupd(QStringLiteral("SYS: Autopilot OFF"));
        status->set_panel_picture(panel_autopilot, pics.autopicoff);
    }
    finish_run();
}

void velmira::finish_run() {
    // Reads the FTP control's state and closes a session that is open ("SYS: Closing connection.").
    if (st.transfer.mode == transfer_mode::inter_a)
        ftp_close_session();
    st.run.running = false;
    show_idle(*this);
    set_status_text(QString());
    st.run.cancel_publish = true;
    st.run.xfer_busy = false;
}

void velmira::menu_pause_Click() { toolbar->pauseall(); }

// A second Exit or close arriving during the shutdown's waits finds it running and does nothing.
void velmira::menu_quit_Click() {
    if (shutting_down)
        return;
    shutting_down = true;
    st.run.running = false;
    disable_menus();
    end_run();
    shutdown();
}

void velmira::Form_Unload() {
    if (shutting_down)
        return;
    shutting_down = true;
    shutdown();
}

void velmira::shutdown() {
    // A stamp position pick still running ends here, before anything else of the shutdown: the pointer is
    // free again.
    if (st.pick_mode != pick_none)
        end_pick();

    set_status_text(QString());
    // Files are opened and closed within one step, so none is open here; the program end flushes.
    ftp_abort();
    if (st.capture.connected) {
        statusupd(QStringLiteral("SYS: Disconnecting capture device"));
        st.run.running = false;
        if (!disconnect_device(*this)) {
            statusupd(QStringLiteral("ERR: Error disconnecting device!"));
            wait(2);
            statusupd(QStringLiteral("SYS: You should reboot before using Velmira again"));
            wait(2);
        }
        statusupd(QStringLiteral("SYS: Bye!"));
        disable_menus();
        wait(1);
    }

    // From here every failure is ignored: the program always ends.
    try {
        show_quitform();
        tk::pump();
        wait(2);
        hide_quitform();
        form->hide();
    } catch (const std::exception&) {
    }
    services.program_end->end_program(0);
}

}  // namespace vp

/*
 * Tests starting, stopping and shutting down a run through the main window, checking activity log
 * lines, menu enablement, palette button visibility and the messages sent to the capture layer.
 * expect_idle and expect_running pin the two interface states that every run and stop must leave
 * behind. The Shutdown fixture swaps in FaultyDisconnect after load_step has connected the driver,
 * then clears its recorded messages, so sent() lists only what the shutdown sends. The final test
 * runs each case in a death-test child with end_for_real, so the activity log reaches stderr,
 * where the expected pattern is matched.
 */
#include "control_fixture.h"
#include "silent_ftp_control.h"

namespace {

using RunControl = ControlFixture;
using vp::transfer_mode;

// When idle, Run is enabled, Stop is disabled, Picture34 is shown and Picture27 is hidden;
// expect_running checks the opposite of each.
void expect_idle(vp::velmira& w) {
    EXPECT_TRUE(w.menu("menu_run")->enabled());
    EXPECT_FALSE(w.menu("menu_stop")->enabled());
    EXPECT_TRUE(w.toolbar->Picture34->visible());
    EXPECT_FALSE(w.toolbar->Picture27->visible());
}

void expect_running(vp::velmira& w) {
    EXPECT_FALSE(w.menu("menu_run")->enabled());
    EXPECT_TRUE(w.menu("menu_stop")->enabled());
    EXPECT_FALSE(w.toolbar->Picture34->visible());
    EXPECT_TRUE(w.toolbar->Picture27->visible());
}

TEST_F(RunControl, RunChecksTheSettingsOfTheChosenMode) {
    struct Case {
        transfer_mode mode;
        const char *host, *path, *user, *pass;
        const char* refusal;  // nullptr: the run starts
    };
    const char* const ftp_refused = "SYS: Internet FTP settings not configured.";
    const char* const intranet_refused = "SYS: Intranet image path not configured.";
    // Inter-A and Inter-B refuse when any of host, path, user or password is empty. The intranet
    // mode needs only a path that is not all blanks, and a path with a leading blank before real
    // text is accepted.
    const Case cases[] = {
        {transfer_mode::inter_a, "h", "/p", "u", "pw", nullptr},
        {transfer_mode::inter_b, "h", "/p", "u", "pw", nullptr},
        {transfer_mode::inter_a, "", "/p", "u", "pw", ftp_refused},
        {transfer_mode::inter_a, "h", "", "u", "pw", ftp_refused},
        {transfer_mode::inter_b, "h", "/p", "", "pw", ftp_refused},
        {transfer_mode::inter_b, "h", "/p", "u", "", ftp_refused},
        {transfer_mode::inter_a, " ", " ", " ", " ", nullptr},  // blanks count as filled
        {transfer_mode::intranet, "h", "", "u", "pw", intranet_refused},
        {transfer_mode::intranet, "", "/share/cam.gif", "", "", nullptr},
        // A path of blanks would copy to a file named by the blanks in the working folder.
        {transfer_mode::intranet, "h", "   ", "u", "pw", intranet_refused},
        {transfer_mode::intranet, "h", "\t ", "u", "pw", intranet_refused},
        {transfer_mode::intranet, "", " /share/cam.gif", "", "", nullptr},
    };
    // Slider1 at 5, recomputed by scr1, gives a five-second interval, which is why a started run
    // shows "Waiting 00:00:05".
    win->toolbar->slider1->set_value(5);
    win->toolbar->scr1();
    // Every started case expects this same text, so the loop relies on the clock reading the same
    // at each run.
    const QString time = clock.time_text().trimmed();
    for (const Case& c : cases) {
        // Ending the run first keeps a run started by the previous case from carrying into this
        // one.
        win->end_run();
        win->st.transfer = {c.mode, c.host, c.path, c.user, c.pass};
        // The old trace and status text are planted so that a refused run can be shown to leave
        // both as they were.
        win->traceftp->set_text("old trace\r\n");
        win->set_status_text("before");
        const qsizetype before = lines().size();
        win->menu_run_Click();
        if (c.refusal) {
            EXPECT_EQ(lines_since(before), QStringList{c.refusal});
            EXPECT_FALSE(win->st.run.running);
            EXPECT_EQ(win->traceftp->text(), "old trace\r\n");
            EXPECT_EQ(win->status->panel_text(vp::panel_text), "before");
            expect_idle(*win);
        } else {
            EXPECT_EQ(lines_since(before), QStringList{"SYS: Starting at " + time});
            EXPECT_TRUE(win->st.run.running);
            EXPECT_FALSE(win->st.run.cancel_publish);
            // The FTP log holds only this run's trace, in every mode.
            EXPECT_EQ(win->traceftp->text(), "Starting new connection at " + time + "\r\n");
            EXPECT_EQ(win->status->panel_text(vp::panel_text), "Waiting 00:00:05");
            expect_running(*win);
        }
    }
}

TEST_F(RunControl, StopEndsTheRunAndDisarmsTheAutopilot) {
    QImage off(16, 16, QImage::Format_RGB32);
    off.fill(Qt::red);
    win->pics.autopicoff = off;
    // Each pass runs once armed and once disarmed. Only the armed pass logs "SYS: Autopilot OFF"
    // and puts a picture (autopicoff) into the autopilot panel, which is cleared just before the
    // stop.
    for (const bool armed : {true, false}) {
        win->st.transfer = {transfer_mode::inter_b, "host", "/p", "u", "pw"};
        win->menu_run_Click();
        // xfer_busy is forced on so the stop can be shown to clear it, along with running, and to
        // set cancel_publish.
        win->st.run.xfer_busy = true;
        win->st.schedule.auto_armed = armed;
        win->toolbar->auto_on->set_value(armed ? 1 : 0);
        win->status->set_panel_picture(vp::panel_autopilot, QImage());
        const qsizetype before = lines().size();
        win->menu_stop_Click();
        if (armed)
            EXPECT_EQ(lines_since(before), (QStringList{"USR: Stopped", "SYS: Autopilot OFF"}));
        else
            EXPECT_EQ(lines_since(before), QStringList{"USR: Stopped"});
        EXPECT_FALSE(win->st.schedule.auto_armed);
        EXPECT_EQ(win->toolbar->auto_on->value(), 0);
        EXPECT_EQ(win->status->panel_picture(vp::panel_autopilot).isNull(), !armed);
        EXPECT_FALSE(win->st.run.running);
        EXPECT_TRUE(win->st.run.cancel_publish);
        EXPECT_FALSE(win->st.run.xfer_busy);
        EXPECT_EQ(win->status->panel_text(vp::panel_text), "");
        expect_idle(*win);
    }
}

// end_run closes a kept Inter-A session only while the control holds one: not when closed (0), dropped
// (101) or already closing (102), nor in a state above the transfer states (108 and up); never in the
// other modes.
TEST_F(RunControl, EndRunClosesAnInterASessionOnlyInTheStatesThatHoldOne) {
    // Example: inter_a in state 104 logs "SYS: Closing connection." after the stop and quits once,
    // while inter_a in state 101 logs only the stop.
    const struct {
        transfer_mode mode;
        int state;
        bool closes;
    } cases[] = {
        {transfer_mode::inter_a, 0, false},   {transfer_mode::inter_a, 1, true},
        {transfer_mode::inter_a, 2, true},    {transfer_mode::inter_a, 100, true},
        {transfer_mode::inter_a, 101, false}, {transfer_mode::inter_a, 102, false},
        {transfer_mode::inter_a, 103, true},  {transfer_mode::inter_a, 104, true},
        {transfer_mode::inter_a, 105, true},  {transfer_mode::inter_a, 106, true},
        {transfer_mode::inter_a, 107, true},  {transfer_mode::inter_a, 108, false},
        {transfer_mode::inter_a, 250, false}, {transfer_mode::inter_b, 104, false},
        {transfer_mode::inter_b, 107, false}, {transfer_mode::intranet, 104, false},
    };
    testsupport::SilentControl control;
    services.ftp = &control;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " state " << c.state);
        win->st.transfer = {c.mode, "h", "/p", "u", "pw"};
        win->menu_run_Click();
        ASSERT_TRUE(win->st.run.running);
        // The state is set by hand after the run starts, and the counters are reset, so each case
        // counts only the quits and aborts from its own stop.
        control.state = c.state;
        control.quits = control.aborts = 0;
        const qsizetype before = lines().size();
        win->menu_stop_Click();
        const QStringList expected = c.closes ? QStringList{"USR: Stopped", "SYS: Closing connection."}
                                              : QStringList{"USR: Stopped"};
        EXPECT_EQ(lines_since(before), expected);
        EXPECT_EQ(control.quits, c.closes ? 1 : 0);
        EXPECT_EQ(control.aborts, 0);
        EXPECT_FALSE(win->st.run.running);
        expect_idle(*win);
    }
    // The pointer is cleared so the fixture does not keep the local control after it goes out of
    // scope.
    services.ftp = nullptr;
}

TEST_F(RunControl, MenusAndPaletteButtonsRunTheSameOperations) {
    win->load_step();
    win->st.transfer = {transfer_mode::intranet, "", "/x.gif", "", ""};
    win->menu("menu_run")->click();
    EXPECT_TRUE(win->st.run.running);
    win->menu("menu_stop")->click();
    EXPECT_FALSE(win->st.run.running);
    // Pressing Picture34 starts a run the same way the Run menu does, and pressing Picture27 stops
    // it; each stop logs "USR: Stopped".
    press(win->toolbar->Picture34);
    EXPECT_TRUE(win->st.run.running);
    expect_running(*win);
    press(win->toolbar->Picture27);
    EXPECT_FALSE(win->st.run.running);
    expect_idle(*win);
    EXPECT_EQ(count("USR: Stopped"), 2);
}

// A capture layer whose disconnect faults.
class FaultyDisconnect : public capture::FakeCaptureSystem {
public:
    using FakeCaptureSystem::FakeCaptureSystem;
    std::intptr_t SendMessage(capture::Hwnd w, unsigned m, std::intptr_t wp, std::intptr_t lp) override {
        // Only the disconnect message throws, and only while fault is set; every other message
        // goes to the fake, which records it.
        if (m == capture::WM_CAP_DRIVER_DISCONNECT && fault)
            throw std::runtime_error("driver fault");
        return FakeCaptureSystem::SendMessage(w, m, wp, lp);
    }
    bool fault = false;
};

struct Shutdown : ControlFixture {
    FaultyDisconnect faulty{clipboard};
    void SetUp() override {
        ControlFixture::SetUp();
        services.capture = &faulty;
        win->load_step();
        // Every shutdown test here depends on a connected driver, so the setup stops if the load
        // did not connect one.
        ASSERT_TRUE(win->st.capture.connected);
        // The messages sent by the load are dropped so sent() holds only what the shutdown sends.
        faulty.clear_messages();
        clock.set_auto_advance(0.1);  // the shutdown's waits take a few pumps of real time
    }
    std::vector<unsigned> sent() const {
        std::vector<unsigned> out;
        for (const capture::SentMessage& m : faulty.messages())
            out.push_back(m.message);
        return out;
    }
};

TEST_F(Shutdown, ExitWhileRunningEndsTheRunDisconnectsAndEnds) {
    win->st.transfer = {transfer_mode::intranet, "", "/x.gif", "", ""};
    win->menu_run_Click();
    win->st.schedule.auto_armed = true;
    const qsizetype before = lines().size();
    // In this fixture the program end throws tk::ProgramEnded, so Exit comes back to the test as
    // that exception once the end is reached.
    EXPECT_THROW(win->menu_quit_Click(), tk::ProgramEnded);
    // The armed autopilot is switched off before the disconnect, and the disconnect message goes
    // to the driver before WM_CLOSE.
    EXPECT_EQ(lines_since(before),
              (QStringList{"SYS: Autopilot OFF", "SYS: Disconnecting capture device", "SYS: Bye!"}));
    EXPECT_TRUE(program_end.ended);
    EXPECT_EQ(program_end.code, 0);
    EXPECT_FALSE(win->st.run.running);
    EXPECT_EQ(sent(), (std::vector<unsigned>{capture::WM_CAP_DRIVER_DISCONNECT, capture::WM_CLOSE}));
    EXPECT_FALSE(win->toolbar->form->visible());
    EXPECT_FALSE(win->form->visible());
    // After the shutdown, every top-level menu is disabled and both forms are hidden.
    for (const char* name : {"menu_file", "menu_config", "menu_logz", "menu_help", "menu_audio_dum"})
        EXPECT_FALSE(win->menu(name)->enabled()) << name;
    EXPECT_EQ(win->status->panel_text(vp::panel_text), "");
}

TEST_F(Shutdown, WithoutAConnectedDriverNoDisconnectAndNoBye) {
    // With no connected driver, the shutdown sends no messages and logs nothing, yet it still ends
    // the program.
    win->st.capture.connected = false;
    const qsizetype before = lines().size();
    EXPECT_THROW(win->menu_quit_Click(), tk::ProgramEnded);
    EXPECT_EQ(lines_since(before), QStringList{});
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(program_end.ended);
}

// The driver fault is handled inside the shutdown: it logs the error and the reboot advice, still
// logs Bye, and ends with ProgramEnded rather than the driver's exception.
TEST_F(Shutdown, AFaultyDisconnectIsReportedAndTheShutdownGoesOn) {
    faulty.fault = true;
    const qsizetype before = lines().size();
    EXPECT_THROW(win->menu_quit_Click(), tk::ProgramEnded);
    EXPECT_EQ(lines_since(before),
              (QStringList{"SYS: Disconnecting capture device", "ERR: Error disconnecting device!",
                           "SYS: You should reboot before using Velmira again", "SYS: Bye!"}));
    EXPECT_TRUE(program_end.ended);
}

// The close box runs only the unload: no end of the run first.
TEST_F(Shutdown, CloseBoxRunsTheShutdownOnly) {
    win->st.transfer = {transfer_mode::intranet, "", "/x.gif", "", ""};
    win->menu_run_Click();
    win->st.schedule.auto_armed = true;
    const qsizetype before = lines().size();
    // The close box skips the end of the run, so no "SYS: Autopilot OFF" line appears and
    // auto_armed stays true.
    win->form->user_close();  // the toolkit keeps the end from crossing into Qt
    EXPECT_TRUE(program_end.ended);
    EXPECT_EQ(lines_since(before), (QStringList{"SYS: Disconnecting capture device", "SYS: Bye!"}));
    EXPECT_TRUE(win->st.schedule.auto_armed);
}

// A second Exit, close or click that arrives during the shutdown's waits does nothing.
TEST_F(Shutdown, RunsOnceWhenEnteredAgainDuringItsWaits) {
    // Counting the callback shows it ran exactly once, during the shutdown's waits, and tried all
    // three entries then.
    int reentries = 0;
    after(1, [&] {
        ++reentries;
        win->form->user_close();
        win->menu_quit_Click();
        win->volup();
    });
    EXPECT_THROW(win->menu_quit_Click(), tk::ProgramEnded);
    EXPECT_EQ(reentries, 1);
    EXPECT_EQ(count("SYS: Disconnecting capture device"), 1);
    EXPECT_EQ(count("SYS: Bye!"), 1);
    // Only one disconnect and one close are sent, even though the shutdown was entered three more
    // times.
    EXPECT_EQ(sent(), (std::vector<unsigned>{capture::WM_CAP_DRIVER_DISCONNECT, capture::WM_CLOSE}));
}

// Exit from inside a nested loop (a pause, a frozen picture, a turn's countdown) ends the process from
// within that loop: nothing needs to resume first.
TEST_F(Shutdown, ExitFromNestedLoopsEndsTheProcess) {
    const std::pair<const char*, std::function<void(Shutdown&)>> holders[] = {
        {"paused and frozen",
         [](Shutdown& f) {
             f.win->toolbar->hold_image();
             f.win->toolbar->pauseall();
         }},
        {"counting down",
         [](Shutdown& f) {
             f.win->toolbar->Slider3->set_value(1);  // an hour's countdown
             f.win->st.transfer = {transfer_mode::intranet, "", f.folder.filePath("copy.gif"), "", ""};
             f.win->menu_run_Click();
             // main_loop_pass starts the turn's one-hour countdown, which holds until Exit
             // arrives.
             f.win->main_loop_pass();
         }},
    };
    for (const auto& [name, hold] : holders) {
        SCOPED_TRACE(name);
        // The block runs in a child process. If hold ever returns, the child prints a marker and
        // exits with code 3, which fails ExitedWithCode(0). Only a real end from inside the nested
        // loop exits with 0 and writes a log matching the pattern, which spans lines through
        // (.|\n)*.
        EXPECT_EXIT(
            {
                end_for_real();
                after(20, [&] { win->menu_quit_Click(); });
                hold(*this);
                std::fprintf(stderr, "the loop returned\n");
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "SYS: Disconnecting capture device(.|\n)*SYS: Bye!");
    }
}

}  // namespace

// The main window: start-up, the main loop, the logs and the status bar, and the output picture's placement.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common_controls.h"
#include "control.h"
#include "driver_list.h"
#include "file_list.h"
#include "form.h"
#include "picture_box.h"
#include "profile_file.h"
#include "services.h"
#include "shape.h"
#include "shared_state.h"
#include "toolbar.h"

namespace vp {

class picture_viewer_control;
class about;
class ab_vlpro;
class quitform;
class bigimage;

class velmira {
public:
    explicit velmira(tk::Services& services);
    ~velmira();

    tk::Services& services;
    shared_state st;
    // The folder the program lies in; app_path is made from it by the load step.
    QString program_folder;

    // ---- start-up and main loop ------------------------------------------------------------------------
    // The load event: the load step, then the main loop. Never returns.
    [[noreturn]] void Form_Load();
    // The load step: start values, the capture driver, a saved profile or preset (everything before the
    // main loop).
    void load_step();
    [[noreturn]] void main_loop();
    void main_loop_pass();
    void wait(double secs);
    void do_tabstrip();
    void init_stamp_fonts();
    void enable_menus();
    void disable_menus();
    void vptime_Timer();


    // ---- capture, turn and frame (capture_device.cpp, run_turn.cpp, frame_pipeline.cpp) ----------------
    void setup_capture();
    std::int16_t select_driver();
    void create_capture_window();
    bool connect_driver();
    void start_preview();
    void fit_capture_size();
    void show_capture_window();
    void menu_dselect_Click();
    void menu_source_Click();
    void menu_format_Click();
    void menu_display_Click();
    void run_turn();
    // True when a new frame was handed to PicCopied.
    bool cmdgrab();

    // ---- frame composition steps (composition/) -------------------------------------------------------
    void flip_vertical();
    void flip_horizontal();
    // Turns `source` by `a` radians anticlockwise into `destination`, writing only the square about the
    // destination's centre that the turn covers.
    void rotate_image(tk::PictureBox& source, tk::PictureBox& destination, float a);
    void stamp_image_on_rotated();
    void stamp_image_on_capture();
    void paint_pip_on_rotated();
    void paint_pip_on_capture();
    // The shared steps of the twins above, onto PicCapture or picrotate.
    void stamp_image_on(tk::PictureBox& target);
    void paint_pip_on(tk::PictureBox& target);
    void stamp();
    bool pip_switch_on() const;
    // True when `fontname` is, letter for letter, one of the installed fonts in `fontlist`.
    bool testfont(QString& fontname);

    // ---- image effects panel (composition/effects_panel.cpp) -------------------------------------------
    // The option buttons and the slider are the effect choice and its angle; st.imaging.fx and fx_degrees
    // follow every change of them, whoever makes it.
    tk::PictureBox* m8 = nullptr;
    tk::Label *Label40 = nullptr, *Label20 = nullptr, *Label23 = nullptr;
    tk::OptionButton *none = nullptr, *vflip = nullptr, *hflip = nullptr, *r_rot = nullptr;
    tk::Slider* rot = nullptr;
    tk::CommandButton* Command1 = nullptr;
    void m8_GotFocus();
    void Command1_Click();
    // Esc (27) in the panel's options, its button or its slider: swallowed, and the panel hides.
    void effects_KeyPress(int& KeyAscii);
    void none_Click();
    void hflip_Click();
    void vflip_Click();
    void r_rot_Click();
    void rot_Change();
    // Label20 := the slider's value as signed number text, then " Deg.".
    void show_rotation_degrees();

    // ---- operations shared across areas, each defined in the file of the area that owns it -------------
    void end_run();                                     // run control
    // The end of a run without disarming the autopilot: end_run's steps after the autopilot's.
    void finish_run();
    void show_waiting();                                // update interval
    void update_history(std::int16_t& slot, bool& result);  // history strip
    // FTP publishing: in Inter-A, with a session open, "SYS: Closing connection." and Quit (end_run's step).
    void ftp_close_session();
    void ftp_abort();                                   // FTP publishing: Abort, at unload
    // Called by the palette's command buttons.
    void scrsave();                                     // full-screen view
    void menu_ifx_Click();                              // image effects panel
    void imgreset();                                    // imaging reset
    void show_quitform();                               // goodbye window: load and show it (its animation, sound)
    void hide_quitform();                               // goodbye window

    // ---- splash, about box and goodbye window (about.cpp, ab_vlpro.cpp, quitform.cpp) ------------------
    // The start splash that loaded this window; none when a test runs the load step on its own.
    about* splash = nullptr;
    void menu_about_vpro_Click();
    std::unique_ptr<ab_vlpro> about_box;
    std::unique_ptr<vp::quitform> goodbye;

    // ---- full-screen view and zoom clicks (full_screen.cpp) --------------------------------------------
    // Left raises the zoom step, right lowers it, within 1 to 9; every button rewrites status panel 5.
    void zoom_click(int button);
    std::unique_ptr<bigimage> full_screen_window;

    // ---- stamp position picking (position_pick.cpp) -----------------------------------------------------
    // Moves the pointer to (xvar, yvar) pixels of the control's window rectangle.
    void PutCursor(tk::Control* hwnd, std::int16_t xvar, std::int16_t yvar);
    void PicCopied_MouseDown(const tk::MouseEvent& e);
    void PicCopied_MouseMove(const tk::MouseEvent& e);
    // Confines the pointer to the output picture for a pick; released by end_pick.
    void confine_pointer();
    // Ends a running pick: pointer free and back to the arrow, frame and box hidden, no target.
    void end_pick();
    // The hatched frame around the output picture and the selection box inside it, shown during a pick;
    // SB_TEXT measures a stamp's text in its font.
    tk::Shape *fxfx = nullptr, *SB_SEL = nullptr;
    tk::Label* SB_TEXT = nullptr;
    // The server could not confine the pointer: the output picture holds the mouse and keeps the pointer
    // inside itself.
    bool pick_holds_mouse = false;

    // ---- GIF step (gif_step.cpp) ------------------------------------------------------------------------
    // At start-up, before the splash: the GIF server in program_folder becomes the registered one, as an
    // installer would leave it, so a new user or a moved folder publishes from the first run. A failure is
    // one line in the activity log; a server that loads is used from the program folder all the same.
    void register_gif_server();
    // PicCopied's Change handler: converts a frame marked by make_gif and writes VELCAP01.GIF.
    void PicCopied_Change();
    void menu_prsm_dump_Click();
    // cmdgrab's result says only that a frame reached PicCopied. gif_written says whether the GIF step wrote
    // VELCAP01.GIF: every converting step sets it false first and true once the file is in place. The turn
    // clears it before its publish grab (a frozen or failed grab runs no step) and reads it afterwards.
    bool gif_written = false;

    // ---- transfer setup panel and history strip (transfer_setup.cpp, history.cpp) ----------------------
    // Opens the panel and returns when it is hidden again (OK, Esc, or any other hide).
    void menu_setup_Click();
    void Command9_Click();
    void internet_Click();
    void INTERB_Click();
    void intranet_Click();
    // Esc hides the panel; the key handler of the panel, its options, OK and the server, user and password
    // boxes.
    void m2_KeyPress(int& KeyAscii);
    // Enter in the path box moves the focus to OK in Intranet mode.
    void destpath_KeyPress(int& KeyAscii);
    // For loaders: sets the panel's controls, and so st.transfer and tmode, to the given settings.
    void set_transfer_settings(const transfer_settings& t);
    // The panel's controls are the transfer settings; st.transfer follows every change of them.
    tk::PictureBox* m2 = nullptr;
    tk::OptionButton *internet = nullptr, *INTERB = nullptr, *intranet = nullptr;
    tk::TextBox *hostaddr = nullptr, *destpath = nullptr, *username = nullptr, *password = nullptr;
    tk::CommandButton* Command9 = nullptr;
    tk::Label *ftp_server_label = nullptr, *username_label = nullptr, *password_label = nullptr;
    // The history strip: viewers pic1..pic5 and their time labels tim1..tim5 (index 0 is slot 1).
    std::array<picture_viewer_control*, 5> pic{};
    std::array<tk::Label*, 5> tim{};

    // ---- run turn, intranet copy and FTP publishing (run_turn.cpp, ftp_publishing.cpp) -----------------
    // The FTP control the turn drives (services.ftp; null when the program has none).
    ftp::FtpControl* FTP() const { return services.ftp; }
    // Binds the control's events to the handlers below and makes the server address label; run once by the
    // constructor.
    void setup_ftp();
    void FTP_Connected();
    void FTP_Trace(const QString& text);
    void FTP_TransferDone();
    void FTP_SendDone();
    void FTP_Query();
    void FTP_Prompt();
    void FTP_Error(std::int32_t code, const QString& text);
    void FTP_SocketError(int code);
    // Steps of a publishing turn. countdown() returns false when the run ended while counting down.
    // publish_grab() returns true when there is a picture to publish: the GIF step wrote it from the frame
    // just grabbed, or the video is frozen and the last one is sent again.
    bool countdown();
    bool publish_grab();
    // After a grab that gave no new frame: pumps events for a short while, so a failing device is retried
    // (and logged) a few times a second, not as fast as the loop can spin.
    void wait_after_no_frame();
    void publish_intranet();
    // Each returns true when the transfer left the run active (the turn goes on to show_waiting).
    bool inter_a_sequence(double publish_start);
    bool inter_b_sequence(double publish_start);
    void draw_ftp_gauge(double publish_start);
    // The transfer wait of both sequences: transfer animation and live preview until the transfer ends.
    void ftp_transfer_wait(bool once);
    // Whole seconds on the monotonic clock: the countdown's and the gauge's clock.
    double turn_clock() const;
    // Backstops of the turn's FTP waits, in seconds on the monotonic clock, behind the control's own
    // timeouts: a wait that outlives its bound ends the run.
    double ftp_login_bound_s = 240;
    double ftp_transfer_bound_s = 900;
    tk::Label* ipnum = nullptr;
    // A reply line beginning with "530" arrived since the current login began.
    bool ftp_login_refused = false;
    // An error event of the current sequence has already ended the run through end_run.
    bool ftp_error_ended_run = false;
    // Inter-A's upload may find its kept session dropped by the server: that report, once in a cycle,
    // sets ftp_session_lost instead of ending the run, and the cycle connects again.
    bool ftp_reconnect_allowed = false;
    bool ftp_session_lost = false;
    // Owns the Qt connections of the control's events; releasing it unbinds them.
    std::shared_ptr<void> ftp_binding;

    // ---- run control, pause and freeze, audio and help (run_control.cpp, interval.cpp, pause_freeze.cpp,
    // audio_help.cpp) ----------------------------------------------------------------------------------
    // Wires the menus, the close box and holdtimer to their handlers; called once by the constructor.
    void init_run_control();
    void menu_run_Click();
    void menu_stop_Click();
    void menu_pause_Click();
    void menu_quit_Click();
    // The unload event: the shutdown. It runs once and ends the program.
    void Form_Unload();
    void shutdown();
    bool shutting_down = false;
    void menu_freeze_Click();
    void holdtimer_Timer();
    std::unique_ptr<tk::Timer> holdtimer;  // blinks the freeze button while frozen
    void menu_soundfxtog_Click();
    void volup();
    void voldown();
    void step_volume(std::int32_t step);
    void smixer();
    void showhelp();

    // ---- autopilot (autopilot.cpp) ----------------------------------------------------------------------
    // The main loop's clock check, run on every pass while the autopilot is armed.
    void autopilot_check();
    // The time text the clock check compares with: 12-hour, hour unpadded, "9:05:07 AM".
    static QString autopilot_time_text(const QTime& t);
    // When the clock check last ran while armed, or the autopilot was armed: an off time that passed since
    // then also ends the run.
    std::optional<QDateTime> autopilot_last_check;

    // ---- profiles and presets (profiles/) --------------------------------------------------------------
    void write_profile(const QString& fnz);
    void write_preset(const QString& fnz, const QString& fndesc);
    void load_profile(const QString& profyil);
    void load_preset(const QString& profyil);
    // Start-up: the profile loader when profiles exist, else the preset manager when presets exist.
    void count_profiles_and_presets();
    // The save panel, the loader and the preset manager: each shows its panel and returns when it is hidden.
    void menu_ssettings_Click();
    void menu_lsettings_Click();
    void presetz();
    void Command13_Click();
    void preset_ok_Click();
    void rename_profile_Click();
    void rename_preset_Click();
    void delete_profile_Click();
    void delete_preset_Click();
    void profile_name_KeyPress(int& KeyAscii);
    void prof_save_GotFocus();
    void prof_load_GotFocus();
    void prof_select_KeyPress(int& KeyAscii);
    void prof_select_MouseDown(const tk::MouseEvent& e);
    void pset_select_KeyPress(int& KeyAscii);
    void pset_select_MouseDown(const tk::MouseEvent& e);
    // Writes go through these calls (tests make them fail).
    profiles::WriteOps write_ops = profiles::WriteOps::system();
    tk::PictureBox *prof_save = nullptr, *prof_load = nullptr, *pset_mgr = nullptr, *Picture1 = nullptr;
    tk::TextBox* profile_name = nullptr;
    tk::CheckBox* c_preset = nullptr;
    tk::CommandButton *Command3 = nullptr, *Command4 = nullptr, *Command12 = nullptr, *Command13 = nullptr,
                      *Command2 = nullptr, *preset_ok = nullptr;
    tk::ListBox *prof_select = nullptr, *pset_select = nullptr;
    std::unique_ptr<tk::FileList> vlpfiles, vlsfiles;

    // ---- logs and status bar ---------------------------------------------------------------------------
    void statusupd(const QString& stuff);
    void log_error(const QString& text);
    void OutputText(const QString& sText);
    void set_status_text(const QString& text);
    void clear_status();
    void menu_activ_log_Click();
    void menu_errlog_Click();
    void menu_ftp_log_Click();
    void menu_slog_Click();

    // ---- output picture placement ----------------------------------------------------------------------
    void centre_view();
    void opencopied();
    void closecopied();
    // The pause before each animation step.
    std::function<void()> animation_pause;

    // ---- windows and controls --------------------------------------------------------------------------
    std::unique_ptr<tk::Form> form;
    std::unique_ptr<vp::toolbar> toolbar;
    tk::Panel* m1 = nullptr;
    tk::TextBox *statusbox = nullptr, *errbox = nullptr, *traceftp = nullptr;
    tk::Label *errors = nullptr, *devname = nullptr, *ssize = nullptr, *tmode = nullptr;
    tk::PictureBox *kload = nullptr, *vload = nullptr, *fload = nullptr;
    tk::PictureBox* PicCopied = nullptr;
    tk::ImageBox* fallbox = nullptr;
    tk::PictureBox *PicCapture = nullptr, *picrotate = nullptr, *PicPip = nullptr, *Picpaste = nullptr;
    tk::ImageBox* PicZoom = nullptr;
    tk::StatusBar* status = nullptr;
    tk::ListBox* fontlist = nullptr;
    std::unique_ptr<tk::Timer> vptime;
    std::unique_ptr<vc_driver> driver_list;
    tk::PictureBox* bigimg = nullptr;  // the full-screen picture, once that window exists
    tk::MenuItem* menu(const char* name) const;

    // Pictures of the hidden picture controls (status bar indicators) and the main panel's background.
    struct Pictures {
        QImage panel, g_vidon, g_vidoff, g_xfer, g_xfer2, g_xfer3, g_xfer4, g_prismel, g_prssave, blank,
            autopicon, autopicen, autopicoff;
    } pics;

    // Geometry of the main window (its client area, below the menu bar) and the view area, in twips.
    static constexpr double kWidth = 6120, kHeight = 6300;
    static constexpr double kViewLeft = 1260, kViewTop = 2070, kViewWidth = 4800, kViewHeight = 3600;
    static constexpr double kViewCentreX = kViewLeft + kViewWidth / 2, kViewCentreY = kViewTop + kViewHeight / 2;
    static constexpr int kLogLimit = 9000;
    static constexpr double kPaletteOffset = 1560;

private:
    // The cacheKey of the stamp picture Picpaste holds, 0 when none was assigned.
    qint64 picpaste_source_key_ = 0;
    // An out-of-range inset size has been logged; cleared by the next frame with a good size.
    bool pip_size_reported_ = false;

    void create_controls();
    void create_pick_shapes();
    void create_transfer_panel();
    void create_effects_panel();
    void show_transfer_mode(transfer_mode mode);
    void create_history_strip();
    void create_menus();
    void load_pictures();
    void create_profile_panels();
    double screen_width_twips() const;
    double screen_height_twips() const;
};

}  // namespace vp

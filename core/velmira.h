// The main window: start-up, the main loop, the logs and the status bar, and the output picture's placement.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include "common_controls.h"
#include "control.h"
#include "driver_list.h"
#include "form.h"
#include "picture_box.h"
#include "services.h"
#include "shared_state.h"
#include "toolbar.h"

namespace vp {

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
    // Steps 1 to 28 of the load step (everything before the main loop).
    void load_step();
    [[noreturn]] void main_loop();
    void main_loop_pass();
    void wait(double secs);
    void do_tabstrip();
    void init_stamp_fonts();
    void enable_menus();
    void disable_menus();
    void vptime_Timer();

    // Call points of the profile loader and the preset manager; each shows its panel and returns when the
    // user has closed it. Until those panels exist they do nothing.
    void menu_lsettings_Click();
    void presetz();
    std::function<void()> profile_loader;
    std::function<void()> preset_manager;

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
    void rotate_image(float radians);
    void stamp_image_on_rotated();
    void stamp_image_on_capture();
    void paint_pip_on_rotated();
    void paint_pip_on_capture();
    void stamp();
    bool pip_switch_on() const;

    // ---- operations shared across areas; each area defines its own (pending.cpp keeps a placeholder until
    // the area that owns the operation lands) ----------------------------------------------------------
    void end_run();                                     // run control
    void show_waiting();                                // update interval
    void update_history(std::int16_t& slot, bool& result);  // history strip
    void ftp_close_session();                           // FTP publishing: Quit an open Inter-A session
    void ftp_abort();                                   // FTP publishing: Abort, at unload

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

    // Geometry of the main window and the view area, in twips.
    static constexpr double kWidth = 6120, kHeight = 6300;
    static constexpr double kViewLeft = 1260, kViewTop = 2070, kViewWidth = 4800, kViewHeight = 3600;
    static constexpr double kViewCentreX = kViewLeft + kViewWidth / 2, kViewCentreY = kViewTop + kViewHeight / 2;
    static constexpr int kLogLimit = 9000;
    static constexpr double kPaletteOffset = 1560;

private:
    void create_controls();
    void create_menus();
    void load_pictures();
    void count_profiles_and_presets();
    double screen_width_twips() const;
    double screen_height_twips() const;
};

}  // namespace vp

// The control palette window: a floating tool window beside the main window with the command buttons, the
// stamp switches and their editors, the tip line, the stamp text box and the tab strip with five pages.
// Every control is a public member under its own name; the palette keeps almost no state of its own.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common_controls.h"
#include "common_dialog.h"
#include "control.h"
#include "form.h"
#include "picture_box.h"

namespace vp {

class velmira;

class toolbar {
public:
    // The main window owns the palette; the buttons call its operations.
    explicit toolbar(velmira& owner);
    ~toolbar();
    toolbar(const toolbar&) = delete;
    toolbar& operator=(const toolbar&) = delete;

    velmira& vm;

    static constexpr double kWidth = 3000;
    static constexpr double kDesignHeight = 6645;

    // Puts each picture control's picture "<control name>.bmp" from the program folder (ending in "/").
    // A missing file leaves the control without a picture.
    void load_pictures(const QString& folder);

    std::unique_ptr<tk::Form> form;

    // ---- command buttons (rows at 60, 420, 780) --------------------------------------------------------
    tk::PictureBox *screensaver = nullptr, *tlb_fx = nullptr, *Picture31 = nullptr, *Picture33 = nullptr,
                   *Picture38 = nullptr, *tlb_hlp = nullptr, *tlb_quit = nullptr;
    tk::PictureBox *Picture34 = nullptr, *tlb_pause = nullptr, *Picture27 = nullptr, *Picture11 = nullptr,
                   *Picture35 = nullptr, *Picture36 = nullptr, *Picture39 = nullptr;
    tk::PictureBox *tlb_clear = nullptr, *tlb_psets = nullptr, *tlb_hold = nullptr, *Picture14 = nullptr,
                   *tlb_sfx = nullptr, *tlb_mixer = nullptr, *Picture8 = nullptr, *Picture12 = nullptr;

    // ---- stamp switches (row at 1140): the border style is the stamp's on/off state -------------------
    tk::PictureBox *Picture28 = nullptr, *tlb_both = nullptr, *Picture29 = nullptr, *tlb_date = nullptr,
                   *tlb_framenum = nullptr, *tlb_draw = nullptr, *tlb_pip = nullptr;

    // ---- stamp editors (hidden until their stamp is switched on) ---------------------------------------
    tk::PictureBox *txt_c = nullptr, *both_c = nullptr, *time_c = nullptr, *date_c = nullptr, *frame_c = nullptr;
    tk::Label *text_f = nullptr, *both_f = nullptr, *time_f = nullptr, *date_f = nullptr, *frame_f = nullptr;
    tk::Label *text_p = nullptr, *both_p = nullptr, *time_p = nullptr, *date_p = nullptr, *frame_p = nullptr;
    tk::Label *text_r = nullptr, *both_r = nullptr, *time_r = nullptr, *date_r = nullptr, *frame_r = nullptr;
    tk::Label *draw_p = nullptr, *pip_s = nullptr, *pip_p = nullptr;

    // Rotation and size editor boxes, hidden and out of sight until opened.
    tk::PictureBox* rotatebox = nullptr;
    tk::Slider* Slider4 = nullptr;
    tk::Label* rotdegs = nullptr;
    tk::PictureBox* rot_ok = nullptr;
    tk::PictureBox* sizebox = nullptr;
    tk::Slider* Slider6 = nullptr;
    tk::Label* sizenum = nullptr;
    tk::PictureBox* size_ok = nullptr;

    // ---- text box, tip line ----------------------------------------------------------------------------
    tk::PictureBox* Picture6 = nullptr;
    tk::TextBox* s_txt = nullptr;
    tk::Label* tip = nullptr;

    // The common dialog control of the colour and font editors and of the user-defined stamp.
    std::unique_ptr<tk::CommonDialog> chooser;

    // ---- picture holders, never shown ------------------------------------------------------------------
    // th1's tag is the freeze blink phase ("1" at start).
    tk::PictureBox *th1 = nullptr, *th2 = nullptr, *pauseylo = nullptr, *pausenor = nullptr, *sndon = nullptr,
                   *sndoff = nullptr;

    // ---- tab strip and its pages tt(0) .. tt(4) --------------------------------------------------------
    tk::TabStrip* tabstrip = nullptr;
    std::array<tk::PictureBox*, 5> tt{};

    // Frequency page.
    tk::Slider* slider1 = nullptr;  // seconds
    tk::Slider* Slider2 = nullptr;  // minutes
    tk::Slider* Slider3 = nullptr;  // hours
    tk::Label *updh = nullptr, *updm = nullptr, *updf = nullptr;

    // Autopilot page.
    tk::CheckBox* auto_on = nullptr;
    tk::Label *on_h = nullptr, *on_m = nullptr, *off_h = nullptr, *off_m = nullptr;
    tk::ScrollBar *VScroll1 = nullptr, *VScroll2 = nullptr, *VScroll3 = nullptr, *VScroll4 = nullptr;
    tk::CheckBox *on_a = nullptr, *on_p = nullptr, *off_a = nullptr, *off_p = nullptr;

    // Images page: the stamp pictures; stamp_pictures[n - 1] is stamp number n.
    tk::ImageBox *Image1 = nullptr, *picture1 = nullptr, *picture10 = nullptr, *Picture3 = nullptr,
                 *Picture9 = nullptr, *Picture2 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr,
                 *Image5 = nullptr, *Image6 = nullptr, *Image7 = nullptr, *Picture13 = nullptr,
                 *picture16 = nullptr, *Picture24 = nullptr, *picture25 = nullptr, *Image8 = nullptr,
                 *Image9 = nullptr;
    std::array<tk::ImageBox*, 18> stamp_pictures{};

    // Image Mode page.
    tk::OptionButton *im_copy = nullptr, *im_and = nullptr, *im_merge2 = nullptr, *im_invert2 = nullptr,
                     *im_invert = nullptr, *im_white = nullptr, *im_black = nullptr;
    // Click of an Image Mode option: when it is now selected, draw.rop := its raster operation.
    void image_mode_Click(tk::OptionButton* option);
    // The option of a raster operation, nullptr when no option has it (loaders select it; a value without
    // an option leaves the options as they were).
    tk::OptionButton* image_mode_option(std::uint32_t rop) const;
    // The raster operation of an option (0 for any other control).
    std::uint32_t image_mode_of(const tk::OptionButton* option) const;

    // Images page. Release of stamp picture `number` (1 to 17): draw.pic := number.
    void stamp_picture_MouseUp(int number);
    // Release of Image9: the user-defined stamp from a file chosen in the chooser's file-open dialog.
    void Image9_MouseUp();
    // Reads a picture file for the user-defined stamp; a null image when it is no picture this program
    // takes (unreadable, empty, cut short, or too large to stamp).
    static QImage read_user_stamp(const QString& path);

    // Statistics page.
    tk::Label *k_colors = nullptr, *k_singletons = nullptr, *qz_syscolors = nullptr;
    tk::PictureBox* stats_icon = nullptr;

    // ---- palette operations (each defined by its own area) ---------------------------------------------
    void pauseall();
    void hold_image();
    void sfx_picfix();
    void txtbox_fix();
    void both_fix();
    void timefix();
    void datefix();
    void frame_fix();
    void draw_fix();
    void pip_fix();
    void auto_on_Click();
    // A stamp position pick for the target in pick_mode; returns when the pick has ended.
    void pick_position();
    // A Pos label's release: the pick for its target, then the label's rest look.
    void pos_MouseUp(tk::Label* label, int target);
    // Binds the Autopilot page's scroll bars and AM/PM boxes to their handlers.
    void init_autopilot_page();
    // The palette's own delay: pumps window events until `secs` seconds have passed.
    void wait(float secs);
    // Frequency page: each slider's label and update_interval; a slider's Change and Scroll are one handler.
    void scr1();
    void scr2();
    void scr3();
    void slider1_Change();
    void Slider2_Change();
    void Slider3_Change();

    // ---- command buttons -------------------------------------------------------------------------------
    // When the look is put back: before the call, after it, or there is no call.
    enum class Order { look_first, call_first, look_only };
    struct Command {
        tk::PictureBox* toolbar::*button;
        const char* name;
        const char* tip;
        void (*call)(toolbar&);  // nullptr for look_only
        Order order;
        // The call opens a panel on the main window, which then takes the keyboard from the palette.
        bool opens_main_panel = false;
    };
    static const std::vector<Command>& commands();

    // The tab strip's Click: the selected tab's page to the front.
    void tabstrip_Click();

    // ---- stamp editors (stamp_editors.cpp) ---------------------------------------------------------------
    // The MouseUp handlers of each text stamp's colour swatch, "Font" label and "Rot" label.
    void color_MouseUp(tk::PictureBox* swatch);
    void font_MouseUp(tk::Label* label);
    void rot_MouseUp(tk::Label* label);
    void Slider4_Change();
    void rot_ok_Click();
    void pip_s_MouseUp();
    void Slider6_Change();
    void size_ok_MouseUp();
    void s_txt_KeyPress(int& KeyAscii);

private:
    void create_buttons();
    void create_editors();
    void create_text_and_tip();
    void create_holders();
    void create_pages();
    void create_frequency_page();
    void create_autopilot_page();
    void create_images_page();
    void create_image_mode_page();
    void create_statistics_page();
    void wire_tips();
    void wire_buttons();
    void wire_editors();
    void command_released(const Command& c);
    // Controls whose tag is their tip.
    std::vector<tk::Control*> tipped_;
};

}  // namespace vp

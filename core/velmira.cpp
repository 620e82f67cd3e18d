/*
 * Builds the main window, runs start-up and then the main loop that never returns. The constructor
 * creates the controls from small spec tables, whose pointer-to-member fields store each new
 * control in its field of velmira. It then builds the menus and the other panels, wires the timers
 * and readies the palette. Form_Load runs load_step, which sets app_path, loads the pictures and
 * start values, centres the window, and connects a capture driver before it counts profiles and
 * enables the menus. After that main_loop repeats main_loop_pass: it pumps events, checks the
 * autopilot while armed, runs one turn and deletes objects whose deletion was deferred.
 */
#include "velmira.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "ab_vlpro.h"
#include "about.h"
#include "bigimage.h"
#include "clock.h"
#include "dialogs.h"
#include "gdi/gdi.h"
#include "program_end.h"
#include "pump.h"
#include "quitform.h"
#include "sound.h"
#include "twips.h"

namespace vp {

namespace {

// The main window's menus. Handlers of later work are attached where that work lives.
const std::vector<tk::MenuSpec> kMenus = {
    {0, "menu_file", "&File"},
    {1, "menu_run", "&Run"},
    {1, "menu_stop", "&Stop", false},
    {1, "menu_pause", "&Pause"},
    {1, "menu_quit", "E&xit"},
    {0, "menu_config", "&Config"},
    {1, "menu_dum_profiles", "Profile&s"},
    {2, "menu_lsettings", "&Load Profile"},
    {2, "menu_ssettings", "Sa&ve Profile"},
    {1, "menu_setup", "Transfer Set&up"},
    {0, "menu_dum_video", "Vide&o"},
    {1, "menu_dum_devices", "&Devices"},
    {2, "menu_dselect", "Sele&ct"},
    {2, "menu_source", "So&urce"},
    {2, "menu_format", "For&mat"},
    {2, "menu_display", "Displ&ay"},
    {1, "menu_dum_imaging", "&Imaging"},
    {2, "menu_pset", "Prese&ts"},
    {2, "menu_ifx", "Image &Effects"},
    {2, "menu_img_reset", "&Reset"},
    {1, "menu_freeze", "Free&ze Image"},
    {1, "menu_fullscreen", "&Full Screen"},
    {0, "menu_audio_dum", "&Audio"},
    {1, "menu_dum_appvol", "A&pplication volume"},
    {2, "menu_volup", "Volume &Up"},
    {2, "menu_voldown", "Volume &Down"},
    {1, "menu_soundfxtog", "S&ound effects toggle"},
    {1, "menu_sysmix", "&System mixer"},
    {0, "menu_logz", "Lo&gs"},
    {1, "menu_slog", "Save L&og"},
    {1, "menu_activ_log", "&Activity Log"},
    {1, "menu_errlog", "Error Lo&g"},
    {1, "menu_ftp_log", "&FTP Log"},
    {0, "menu_dum_trouble", "&Troubleshooting"},
    {1, "menu_prsm_dump", "&Image trace"},
    {0, "menu_help", "&Help"},
    {1, "menu_help_contents", "&Contents"},
    {1, "menu_about_vpro", "&About"},
    {0, "profile_popup", "profile_popup", true, false},
    {1, "rename_profile", "Rename Profile"},
    {1, "delete_profile", "Delete Profile"},
    {0, "preset_popup", "preset_popup", true, false},
    {1, "rename_preset", "Rename Preset"},
    {1, "delete_preset", "Delete Preset"},
};

// The headings the load step disables until start-up is over.
const char* const kStartHeadings[] = {"menu_file", "menu_config", "menu_dum_video", "menu_dum_trouble",
                                      "menu_logz", "menu_help", "menu_audio_dum"};

// Items enable_menus turns on, in this order. Items not listed here or in kEnableHeadings, such as
// menu_stop (built disabled), keep whatever state they already have.
const char* const kEnableOrder[] = {
    "menu_config", "menu_dum_devices", "menu_display", "menu_dselect", "menu_errlog", "menu_file", "menu_format",
    "menu_help", "menu_logz", "menu_lsettings", "menu_quit", "menu_run", "menu_setup", "menu_slog", "menu_source",
    "menu_ssettings", "menu_ifx", "menu_dum_video", "menu_dum_trouble"};
// Headings enable_menus turns on after the palette is shown. menu_dum_video and menu_dum_trouble
// are already turned on by kEnableOrder.
const char* const kEnableHeadings[] = {"menu_file", "menu_config", "menu_audio_dum", "menu_logz", "menu_help"};

// Names disable_menus turns off, in this order; they cover every name in kEnableOrder and
// kEnableHeadings.
const char* const kDisableOrder[] = {
    "menu_dum_devices", "menu_display", "menu_dselect", "menu_errlog", "menu_file", "menu_format", "menu_help",
    "menu_logz", "menu_lsettings", "menu_quit", "menu_run", "menu_setup", "menu_slog", "menu_source",
    "menu_ssettings", "menu_ifx", "menu_dum_video", "menu_dum_trouble", "menu_config", "menu_file",
    "menu_config", "menu_logz", "menu_help", "menu_audio_dum"};

// Face of the three log boxes; the meters use the smaller Arial face below.
const tk::FontSpec kLogFont{QStringLiteral("MS Sans Serif"), 8.25, false, false};
const tk::FontSpec kMeterFont{QStringLiteral("Arial"), 6.75, false, false};

// `member` points at the velmira field that receives the created box, so one loop can build all
// three logs.
struct LogSpec {
    tk::TextBox* velmira::*member;
    const char* name;
    double height;
    std::uint32_t ground;
    const char* start;
};
// The three logs share one place (kLogLeft, kLogTop, kLogWidth) and stack there. They differ only
// in height, background colour and start text, and load_step brings the activity log to the front.
const LogSpec kLogs[] = {
    {&velmira::statusbox, "statusbox", 1125, 0x00C0FFC0, "000: Velmira PRO BETA 3\r\n"},
    {&velmira::errbox, "errbox", 1110, 0x00C0FFFF, "No errors\r\n"},
    {&velmira::traceftp, "traceftp", 1125, 0x00FFFF00, "No FTP activities\r\n"},
};
constexpr double kLogLeft = 1260, kLogTop = 780, kLogWidth = 4815;
// Passed to set_max_length as the typing limit; it is a separate value from kLogLimit in the
// header.
constexpr int kLogMaxTyped = 32000;

// Same pattern as LogSpec; a label with a null member is created and placed but kept in no field.
struct LabelSpec {
    tk::Label* velmira::*member;  // nullptr: a plain caption
    const char* name;
    const char* caption;
    double left, top, width;
    std::uint32_t color;
};
const LabelSpec kLabels[] = {
    // Device, transfer mode and picture size share the top row; the mode label itself stands a little higher
    // in a larger face (placed with the transfer panel), after its caption.
    {&velmira::devname, "devname", "NO DEVICE", 1260, 120, 2100, 0x0000FFFF},
    {nullptr, "Label6", "MODE:", 3630, 75, 600, 0x00FFFFFF},
    {&velmira::tmode, "tmode", "INTER-A", 4260, 60, 900, 0x0000FFFF},
    {&velmira::ssize, "ssize", "000x000", 5220, 120, 840, 0x0000FFFF},
    // The meters and the error count share one row above the logs; the left edge is the history strip's.
    {nullptr, "Label1", "PRSM:", 1230, 540, 510, 0x00FFFFFF},
    {nullptr, "Label2", "VIDEO:", 2340, 540, 540, 0x00FFFFFF},
    {nullptr, "Label4", "ERRORS:", 3450, 540, 690, 0x00FFFFFF},
    {&velmira::errors, "errors", "0", 4140, 540, 420, 0x0000FF00},
    {nullptr, "Label3", "FTP:", 5100, 540, 480, 0x00FFFFFF},
};

struct MeterSpec {
    tk::PictureBox* velmira::*member;
    const char* name;
    double left, top;
};
// Each meter starts where its caption ends: Label1 1230 + 510 = 1740 for kload, Label2 2340 + 540
// = 2880 for vload, Label3 5100 + 480 = 5580 for fload.
const MeterSpec kMeters[] = {{&velmira::kload, "kload", 1740, 540}, {&velmira::vload, "vload", 2880, 540},
                             {&velmira::fload, "fload", 5580, 540}};
// The height matches the 195 every label gets, so the meters line up with their captions.
constexpr double kMeterWidth = 500, kMeterHeight = 195;

struct WorkSpec {
    tk::PictureBox* velmira::*member;
    const char* name;
    double left, top;
};
// Work pictures lie outside the visible area, right of the window.
const WorkSpec kWork[] = {{&velmira::PicCapture, "PicCapture", 6960, 180},
                          {&velmira::picrotate, "picrotate", 6960, 2160},
                          {&velmira::PicPip, "PicPip", 9600, 2160},
                          {&velmira::Picpaste, "Picpaste", 6960, 4200}};

// The status bar's height, taken off the bottom of the client area by create_menus.
constexpr double kStatusHeight = 315;
// The five panel widths sum to 450 + 3720 + 450 + 450 + 1050 = 6120, the window's kWidth, so the
// panels fill the bar exactly.
const std::vector<double> kPanelWidths = {450, 3720, 450, 450, 1050};

}  // namespace

// Order matters: create_controls makes the form, m1 and the toolbar that the later steps use.
// create_menus needs the form to measure the menu bar. init_autopilot_page runs last, on a toolbar
// that is complete by then.
velmira::velmira(tk::Services& s)
    : services(s), program_folder(QCoreApplication::applicationDirPath()) {
    // Each animation step waits 15 ms through the services clock; the field can be replaced to
    // change that pause.
    animation_pause = [this] { wait(0.015); };
    create_controls();
    create_menus();
    create_transfer_panel();
    create_effects_panel();
    create_history_strip();
    create_pick_shapes();
    create_profile_panels();
    setup_ftp();
    driver_list = std::make_unique<vc_driver>(st.capture);
    // vptime_Timer divides its tick count by 10 to get seconds, which matches the 100 given here.
    vptime = std::make_unique<tk::Timer>("vptime", 100, true);
    vptime->on_tick = [this] { vptime_Timer(); };
    init_run_control();
    toolbar->init_autopilot_page();
}

velmira::~velmira() = default;

// Callers use the result without a null check, so the name must be one built from kMenus.
tk::MenuItem* velmira::menu(const char* name) const { return form->menu(QString::fromLatin1(name)); }

void velmira::create_controls() {
    form = std::make_unique<tk::Form>("velmira", "Velmira PRO");
    form->set_form_border(tk::FormBorder::fixed_single);
    form->set_back_color(0);
    form->move(0, 0, kWidth, kHeight);
    form->on_query_unload = [] {};  // closing the window is the shutdown's; it never destroys the window

    m1 = new tk::Panel(form.get(), "m1");
    m1->set_back_color(0);

    // Each box is created on m1, placed and styled from its spec, then stored through the spec's
    // pointer-to-member.
    for (const LogSpec& l : kLogs) {
        auto* box = new tk::TextBox(m1, l.name, true);
        box->move(kLogLeft, kLogTop, kLogWidth, l.height);
        box->set_back_color(l.ground);
        box->set_fore_color(0);
        box->set_font(kLogFont);
        box->set_max_length(kLogMaxTyped);
        box->set_text(QString::fromLatin1(l.start));
        this->*l.member = box;
    }
    // Both key events zero the key, so nothing can be typed into the activity log.
    statusbox->on_key_press = [](int& key) { key = 0; };
    statusbox->on_key_down = [](int& key, int) { key = 0; };
    // The activity and error logs scroll to their last line on each change, so the newest entry
    // stays in view; traceftp gets no such handler.
    statusbox->on_change = [this] { statusbox->scroll_to_end(); };
    errbox->on_change = [this] { errbox->scroll_to_end(); };

    for (const LabelSpec& l : kLabels) {
        auto* label = new tk::Label(m1, l.name, QString::fromLatin1(l.caption));
        // All labels share one height of 195 twips and a bold 7.5 pt Arial face; only place, width
        // and colour come from the table.
        label->move(l.left, l.top, l.width, 195);
        label->set_fore_color(l.color);
        label->set_font({QStringLiteral("Arial"), 7.5, true, false});
        if (l.member)
            this->*l.member = label;
    }

    for (const MeterSpec& m : kMeters) {
        auto* meter = new tk::PictureBox(m1, m.name);
        meter->move(m.left, m.top, kMeterWidth, kMeterHeight);
        meter->set_border_style(0);
        meter->set_back_color(0x0000FF00);
        meter->fill_style = tk::FillStyle::solid;
        meter->set_font(kMeterFont);
        meter->set_fore_color(0x000000FF);
        this->*m.member = meter;
    }

    // The output picture covers the view area in pixel units and starts hidden; each change of it
    // runs the GIF step.
    PicCopied = new tk::PictureBox(m1, "PicCopied");
    PicCopied->set_border_style(0);
    PicCopied->set_scale_mode(tk::ScaleMode::pixels);
    PicCopied->move(kViewLeft, kViewTop, kViewWidth, kViewHeight);
    PicCopied->hide();
    PicCopied->on_change = [this] { PicCopied_Change(); };
    fallbox = new tk::ImageBox(m1, "fallbox");
    fallbox->set_stretch(true);
    fallbox->hide();

    // Work pictures sit on the form, not on m1, and auto-size, so 2400 by 1800 is only their
    // starting size.
    for (const WorkSpec& w : kWork) {
        auto* pic = new tk::PictureBox(form.get(), w.name);
        pic->set_border_style(0);
        pic->set_auto_size(true);
        pic->move(w.left, w.top, 2400, 1800);
        this->*w.member = pic;
    }
    picrotate->set_back_color(0);
    // PicZoom sits beside PicCapture (9600, 180) and stretches its image to that box.
    PicZoom = new tk::ImageBox(form.get(), "PicZoom");
    PicZoom->set_stretch(true);
    PicZoom->move(9600, 180, 2400, 1800);

    // Hidden; load_step fills it with the installed font names, and testfont looks names up in it.
    fontlist = new tk::ListBox(form.get(), "fontlist");
    fontlist->move(9600, 4200, 1800, 600);
    fontlist->hide();

    toolbar = std::make_unique<vp::toolbar>(*this);
}

// The menus go first because the client height depends on the menu bar's height. With a 300-twip
// bar the client height is 6300 − 300 = 6000, so m1 is 5685 high and the status bar's top is at
// 5685.
void velmira::create_menus() {
    form->build_menus(kMenus);
    const double client_height = form->height() - form->menu_height_twips();
    m1->move(0, 0, kWidth, client_height - kStatusHeight);
    status = new tk::StatusBar(form.get(), "status", 5, kPanelWidths);
    status->move(0, client_height - kStatusHeight, kWidth, kStatusHeight);
    // The zoom panel starts at "1", matching st.capture.zoom = 1 in load_step.
    status->set_panel_text(panel_zoom, QStringLiteral("1"));

    // Only these handlers are wired here; the other items get theirs in the files of the areas
    // that own them.
    menu("menu_slog")->on_click = [this] { menu_slog_Click(); };
    menu("menu_activ_log")->on_click = [this] { menu_activ_log_Click(); };
    menu("menu_errlog")->on_click = [this] { menu_errlog_Click(); };
    menu("menu_ftp_log")->on_click = [this] { menu_ftp_log_Click(); };
    menu("menu_lsettings")->on_click = [this] { menu_lsettings_Click(); };
    menu("menu_pset")->on_click = [this] { presetz(); };
    menu("menu_dselect")->on_click = [this] { menu_dselect_Click(); };
    menu("menu_source")->on_click = [this] { menu_source_Click(); };
    menu("menu_format")->on_click = [this] { menu_format_Click(); };
    menu("menu_display")->on_click = [this] { menu_display_Click(); };
    menu("menu_prsm_dump")->on_click = [this] { menu_prsm_dump_Click(); };
    menu("menu_fullscreen")->on_click = [this] { scrsave(); };
    menu("menu_img_reset")->on_click = [this] { imgreset(); };
    menu("menu_about_vpro")->on_click = [this] { menu_about_vpro_Click(); };
}

// Each picture is app_path + name + ".bmp", so app_path must already end in a slash. A file that
// fails to load stays a null image; others become RGB32.
void velmira::load_pictures() {
    const auto load = [this](const char* name) {
        QImage img(st.app.app_path + QString::fromLatin1(name) + QStringLiteral(".bmp"));
        return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
    };
    pics.panel = load("vpanel");
    pics.g_vidon = load("g_vidon");
    pics.g_vidoff = load("g_vidoff");
    pics.g_xfer = load("g_xfer");
    pics.g_xfer2 = load("g_xfer2");
    pics.g_xfer3 = load("g_xfer3");
    pics.g_xfer4 = load("g_xfer4");
    pics.g_prismel = load("g_prismel");
    pics.g_prssave = load("g_prssave");
    pics.blank = load("blank");
    pics.autopicon = load("autopicon");
    pics.autopicen = load("autopicen");
    pics.autopicoff = load("autopicoff");
    // The autopilot indicator starts in its off picture and the conversion panel blank.
    status->set_panel_picture(panel_autopilot, pics.autopicoff);
    status->set_panel_picture(panel_conversion, pics.blank);
}

// Returns 0 when Qt reports no primary screen.
double velmira::screen_width_twips() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? tk::to_twips_x(screen->size().width()) : 0;
}

double velmira::screen_height_twips() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? tk::to_twips_y(screen->size().height()) : 0;
}

// ---- start-up --------------------------------------------------------------------------------------------

void velmira::Form_Load() {
    // load_step does all start-up work; main_loop then runs until the program ends and never
    // returns here.
    load_step();
    main_loop();
}

void velmira::load_step() {
    // Program folder and the pictures that lie in it.
    st.capture.opening = false;
    // The trailing slash lets load_pictures append a file name directly: "/opt/vp" becomes
    // "/opt/vp/", then "/opt/vp/vpanel.bmp".
    st.app.app_path = program_folder;
    if (!st.app.app_path.endsWith(QLatin1Char('/')))
        st.app.app_path += QLatin1Char('/');
    load_pictures();
    toolbar->load_pictures(st.app.app_path);
    st.run.make_gif = false;
    st.run.running = false;
    // The splash hands its picture to the main panel and steps back.
    m1->set_picture(splash ? splash->picture() : pics.panel);
    if (splash) {
        // The splash leaves topmost and events are pumped before it hides.
        splash->form->set_topmost(false);
        tk::pump();
        splash->form->hide();
    }
    for (const std::string& name : gdi::installed_font_names())
        fontlist->add_item(QString::fromStdString(name));

    // Start values of the shared state. Touching the palette here creates it, still hidden.
    st.capture.zoom = 1;
    st.audio.sfx_on = true;
    st.capture.full_screen = false;
    st.imaging.draw.on = false;
    st.imaging.draw.pic = 1;
    st.capture.frozen = false;
    st.app.vload_count = 0;
    st.app.vload_sum = 0;
    toolbar->auto_on->set_value(0);
    toolbar->form->set_height(form->height());
    // Shows screen_colors as seven zero-padded digits: 65536 gives "000000065536", whose right
    // seven are "0065536".
    toolbar->qz_syscolors->set_caption(
        (QStringLiteral("0000000") + QString::number(st.app.screen_colors)).right(7));
    // Until start-up is over the user can act only in the driver list and the profile or preset panel.
    for (const char* heading : kStartHeadings)
        menu(heading)->set_enabled(false);
    // The interval in seconds from three sliders (seconds, minutes, hours): 5, 2 and 1 give 5 +
    // 120 + 3600 = 3725.
    st.schedule.update_interval = std::int32_t(toolbar->slider1->value()) +
                                  60 * std::int32_t(toolbar->Slider2->value()) +
                                  3600 * std::int32_t(toolbar->Slider3->value());
    auto& im = st.imaging;
    im.frame_count = 0;
    // Every stamp starts at (1, 1) unrotated; the inset and the drawing start at (1, 1) too.
    for (stamp_settings* s : {&im.frame_stamp, &im.both_stamp, &im.date_stamp, &im.time_stamp, &im.text_stamp}) {
        s->x = 1;
        s->y = 1;
        s->rotation = 0;
    }
    im.pip.x = 1;
    im.pip.y = 1;
    im.pip.size = 1;
    im.draw.x = 1;
    im.draw.y = 1;
    // SRCCOPY is the GDI raster operation that copies the source unchanged.
    im.draw.rop = SRCCOPY;

    // Centred on the screen, shifted left to leave room for the palette at its right edge.
    form->move(screen_width_twips() / 2 - form->width() / 2 - kPaletteOffset,
               screen_height_twips() / 2 - form->height() / 2);
    form->show();
    st.run.cancel_publish = false;
    st.app.err_count = 0;
    st.run.next_slot = 1;
    toolbar->slider1->set_value(5);  // five seconds between published pictures at start
    do_tabstrip();
    // The mixer packs left in the low 16 bits and right in the high 16: 0x8000FFFF gives left
    // 65535 and right 32768.
    const std::uint32_t volume = services.sound->wave_out_volume();
    st.audio.vol_left = std::int32_t(volume & 0xFFFF);
    st.audio.vol_right = std::int32_t(volume >> 16);
    statusbox->show();
    statusbox->zorder_front();  // the three boxes share one place: the activity log is the one seen first
    tk::pump();
    // Runs after the palette exists, since each stamp's colour is read from its swatch's
    // background.
    init_stamp_fonts();

    // A driver, then a saved profile or preset; without a connected driver there is nothing to do.
    statusupd(QStringLiteral("SYS: Select a capture device."));
    // Without a connected driver the user is told and end_program(0) is called; profiles and menus
    // come only after this check.
    setup_capture();
    if (!st.capture.connected) {
        services.dialogs->msgbox(QStringLiteral("The selected driver could not connect to the device."),
                                 tk::kInformation, QStringLiteral("VP Device Failure"));
        services.program_end->end_program(0);
    }
    count_profiles_and_presets();
    enable_menus();
}

void velmira::main_loop() {
    for (;;)
        main_loop_pass();
}

void velmira::main_loop_pass() {
    // Events are pumped before and after the autopilot check, so whatever it changes is processed
    // before the turn starts.
    tk::pump();
    if (st.schedule.auto_armed)
        autopilot_check();
    tk::pump();
    run_turn();
    // A cancel is cleared after every turn, so it only affects the turn it arrived in.
    st.run.cancel_publish = false;
    // This loop stands in for Qt's, which it never returns to: objects let go during the turn (a dropped FTP
    // socket) are deleted here, where nothing that let them go is still running.
    tk::run_deferred_deletes();
}

// Waits by the services clock instead of the system clock directly.
void velmira::wait(double secs) { tk::wait(*services.clock, secs); }

// Each page of the toolbar takes the strip's client rectangle. The first page is then raised, so
// it is the page shown.
void velmira::do_tabstrip() {
    const tk::TabStrip* strip = toolbar->tabstrip;
    for (tk::PictureBox* page : toolbar->tt) {
        page->set_left(strip->client_left());
        page->set_top(strip->client_top());
        page->set_height(strip->client_height());
        page->set_width(strip->client_width());
    }
    toolbar->tt[0]->zorder_front();
}

void velmira::init_stamp_fonts() {
    auto& im = st.imaging;
    const std::pair<stamp_settings*, tk::PictureBox*> stamps[] = {
        {&im.time_stamp, toolbar->time_c}, {&im.date_stamp, toolbar->date_c}, {&im.both_stamp, toolbar->both_c},
        {&im.text_stamp, toolbar->txt_c}, {&im.frame_stamp, toolbar->frame_c}};
    // Each stamp takes its colour from its swatch. Its font is Arial 8, bold and not italic, kept
    // as text values.
    for (const auto& [stamp, swatch] : stamps) {
        stamp->color = swatch->back_color();
        stamp->font_name = QStringLiteral("Arial");
        stamp->font_size = QStringLiteral("8");
        stamp->font_bold = QStringLiteral("True");
        stamp->font_italic = QStringLiteral("False");
    }
}

// Items first, then the palette with m1's picture, then the headings. enable_menus recomputes the
// centred position without kPaletteOffset: (19200 − 6120) / 2 = 6540, and 6540 + 6120 − 1560 =
// 11100. This puts the palette right against the main window's right edge.
void velmira::enable_menus() {
    for (const char* name : kEnableOrder)
        menu(name)->set_enabled(true);
    toolbar->form->set_picture(m1->picture());
    const double main_top = screen_height_twips() / 2 - form->height() / 2;
    const double main_left = screen_width_twips() / 2 - form->width() / 2;
    toolbar->form->move(main_left + form->width() - kPaletteOffset, main_top);
    toolbar->form->show();
    for (const char* name : kEnableHeadings)
        menu(name)->set_enabled(true);
    tk::pump();
}

// Turns off every enabled item and heading, then unloads the palette.
void velmira::disable_menus() {
    for (const char* name : kDisableOrder)
        menu(name)->set_enabled(false);
    toolbar->form->unload();
    tk::pump();
}

// Counted in whole ticks, so the seconds stay exact however long the program runs.
void velmira::vptime_Timer() { st.app.uptime = double(++st.app.uptime_ticks) / 10.0; }

}  // namespace vp

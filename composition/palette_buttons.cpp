// The palette's button behaviour: the pressed look, the tip line and the command wiring.
#include "toolbar.h"

#include "velmira.h"

namespace vp {

namespace {

using Order = toolbar::Order;

// Border styles of the pressed look.
constexpr int kButtonRest = 0, kButtonPressed = 1;  // command buttons
// Editors use the opposite numbering to command buttons: at rest they are 1 and pressed they are
// 0.
constexpr int kEditorRest = 1, kEditorPressed = 0;  // editor labels and colour swatches

}  // namespace

// The table is a function-local static, built on the first call and kept for the rest of the run.
// The release handlers in wire_buttons hold references to its entries, so that lifetime is needed.
// Each entry gives the button member, its name, its tip, the call (null for Picture14), the order
// of look and call, and, where true, that it opens a panel of the main window.
const std::vector<toolbar::Command>& toolbar::commands() {
    static const std::vector<Command> table = {
        {&toolbar::screensaver, "screensaver", "Full Screen", [](toolbar& t) { t.vm.scrsave(); }, Order::call_first},
        {&toolbar::tlb_fx, "tlb_fx", "Stamp effects", [](toolbar& t) { t.vm.menu_ifx_Click(); }, Order::look_first,
         true},
        {&toolbar::Picture31, "Picture31", "FTP/Intranet Setup", [](toolbar& t) { t.vm.menu_setup_Click(); },
         Order::look_first, true},
        {&toolbar::Picture33, "Picture33", "Load profile", [](toolbar& t) { t.vm.menu_lsettings_Click(); },
         Order::look_first, true},
        {&toolbar::Picture38, "Picture38", "Save profile", [](toolbar& t) { t.vm.menu_ssettings_Click(); },
         Order::look_first, true},
        {&toolbar::tlb_hlp, "tlb_hlp", "Help", [](toolbar& t) { t.vm.showhelp(); }, Order::look_first},
        {&toolbar::tlb_quit, "tlb_quit", "Quit", [](toolbar& t) { t.vm.menu_quit_Click(); }, Order::look_first},
        {&toolbar::Picture34, "Picture34", "Run", [](toolbar& t) { t.vm.menu_run_Click(); }, Order::look_first},
        {&toolbar::tlb_pause, "tlb_pause", "Pause", [](toolbar& t) { t.pauseall(); }, Order::look_first},
        {&toolbar::Picture27, "Picture27", "Stop", [](toolbar& t) { t.vm.menu_stop_Click(); }, Order::look_first},
        {&toolbar::Picture11, "Picture11", "Device select", [](toolbar& t) { t.vm.menu_dselect_Click(); },
         Order::look_first},
        {&toolbar::Picture35, "Picture35", "Device source", [](toolbar& t) { t.vm.menu_source_Click(); },
         Order::look_first},
        {&toolbar::Picture36, "Picture36", "Device format", [](toolbar& t) { t.vm.menu_format_Click(); },
         Order::look_first},
        {&toolbar::Picture39, "Picture39", "Device display", [](toolbar& t) { t.vm.menu_display_Click(); },
         Order::look_first},
        {&toolbar::tlb_clear, "tlb_clear", "Reset imaging effects", [](toolbar& t) { t.vm.imgreset(); },
         Order::call_first},
        {&toolbar::tlb_psets, "tlb_psets", "Imaging presets", [](toolbar& t) { t.vm.presetz(); }, Order::look_first,
         true},
        {&toolbar::tlb_hold, "tlb_hold", "Freeze video ON", [](toolbar& t) { t.hold_image(); }, Order::call_first},
        {&toolbar::Picture14, "Picture14", "Planned function #2", nullptr, Order::look_only},
        {&toolbar::tlb_sfx, "tlb_sfx", "Sound effects off", [](toolbar& t) { t.sfx_picfix(); }, Order::look_first},
        {&toolbar::tlb_mixer, "tlb_mixer", "System mixer", [](toolbar& t) { t.vm.smixer(); }, Order::look_first},
        {&toolbar::Picture8, "Picture8", "Volume up", [](toolbar& t) { t.vm.volup(); }, Order::call_first},
        {&toolbar::Picture12, "Picture12", "Volume down", [](toolbar& t) { t.vm.voldown(); }, Order::call_first},
    };
    return table;
}

// Every command button goes into tipped_ and shows its own tag as the tip line while the mouse is
// over it. hold_image and sfx_picfix rewrite their buttons' tags, so the tip follows the current
// state.
void toolbar::wire_tips() {
    for (const Command& c : commands())
        tipped_.push_back(this->*c.button);
    for (tk::Control* control : tipped_)
        // The tag is read at every move: a few tags change at run time.
        control->on_mouse_move = [this, control](const tk::MouseEvent&) { tip->set_caption(control->tag); };
    // Moving over the bare palette form clears the tip line.
    form->on_mouse_move = [this](const tk::MouseEvent&) { tip->set_caption(QString()); };
}

void toolbar::wire_buttons() {
    for (const Command& c : commands()) {
        tk::PictureBox* button = this->*c.button;
        button->on_mouse_down = [button](const tk::MouseEvent&) { button->set_border_style(kButtonPressed); };
        // c is a reference into the static table from commands(), so it stays valid for as long as
        // the handler can run.
        button->on_mouse_up = [this, &c](const tk::MouseEvent&) { command_released(c); };
    }
    // Editors: the press flattens them; each editor's own release puts the rest look back when its step ends.
    for (tk::Control* editor : std::initializer_list<tk::Control*>{
             txt_c,  both_c, time_c, date_c, frame_c, text_f, both_f, time_f, date_f, frame_f, text_p, both_p,
             time_p, date_p, frame_p, draw_p, pip_p,  text_r, both_r, time_r, date_r, frame_r, pip_s})
        editor->on_mouse_down = [editor](const tk::MouseEvent&) { editor->set_border_style(kEditorPressed); };
}

// This runs on release. It raises the main window if the command needs that, then restores the
// button's look and runs its call in the order the entry asks for.
void toolbar::command_released(const Command& c) {
    tk::PictureBox* button = this->*c.button;
    // The main window becomes the active one before its panel opens, shown again when it was minimised (the
    // palette stays on the screen then): the panel gives the focus to one of its controls, and typed keys,
    // Enter and Esc must reach it instead of the palette's text box.
    if (c.opens_main_panel)
        vm.form->bring_to_front();
    // look_first matters for calls that do not return at once. pauseall loops until the second
    // click, so with call_first the Pause button would stay flat for the whole pause. call_first
    // keeps the pressed look while quick actions such as imgreset or the volume steps run.
    switch (c.order) {
    case Order::look_first:
        button->set_border_style(kButtonRest);
        c.call(*this);
        break;
    case Order::call_first:
        c.call(*this);
        button->set_border_style(kButtonRest);
        break;
    // look_only is the entry with no call, so calling it here would dereference nothing.
    case Order::look_only:
        button->set_border_style(kButtonRest);
        break;
    }
}

// Each box reads folder + name + ".bmp", so folder must end with a separator. A file that is
// missing or unreadable leaves the box's current picture in place.
void toolbar::load_pictures(const QString& folder) {
    const auto load = [&folder](const QString& name) {
        QImage img(folder + name + QStringLiteral(".bmp"));
        // A null image is returned unconverted so the callers can test isNull.
        return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
    };
    // Besides the command buttons, these are the switch buttons and the spare faces (pause,
    // freeze, sound) that other code copies from.
    std::vector<tk::PictureBox*> boxes = {Picture28, tlb_both, Picture29, tlb_date, tlb_framenum, tlb_draw, tlb_pip,
                                          th1,       th2,      pauseylo,  pausenor, sndon,        sndoff,   Picture6,
                                          rot_ok,    size_ok,  stats_icon};
    for (const Command& c : commands())
        boxes.push_back(this->*c.button);
    for (tk::PictureBox* box : boxes)
        if (QImage img = load(box->name()); !img.isNull())
            box->set_picture(img);
    // Stamp files are numbered from 1 with two digits: index 0 reads stamp01.bmp and index 9 reads
    // stamp10.bmp.
    for (std::size_t i = 0; i < stamp_pictures.size(); ++i)
        if (QImage img = load(QStringLiteral("stamp%1").arg(i + 1, 2, 10, QLatin1Char('0'))); !img.isNull())
            stamp_pictures[i]->set_picture(img);
}

}  // namespace vp

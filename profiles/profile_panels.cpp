// The profile manager's save panel `prof_save` and loader `prof_load`, the preset manager `pset_mgr`, and
// the start-up's offer of a saved profile or preset.
#include <QEvent>
#include <QWidget>

#include <functional>

#include "clock.h"
#include "dialogs.h"
#include "focus_return.h"
#include "panel_keys.h"
#include "profile_panels.h"
#include "profile_file.h"
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

// Builds the save, load and preset panels as hidden children of the main form and wires their
// lists, buttons, keys and the profile menus to velmira handlers. Each open function then shows
// its panel and pumps events until some handler hides it. List entries are the first field of each
// file under app_path, and entry i stays paired with file i of vlpfiles or vlsfiles;
// Command13_Click and preset_ok_Click rely on this to pick the file to load. Command13_Click
// serves both profile panels and branches on which one is visible. At start-up,
// count_profiles_and_presets offers the profile loader, or the preset manager when there are no
// profiles.
constexpr tk::Colorref kWhite = 0x00FFFFFF, kGreen = 0x0000FF00, kRed = 0x000000FF, kYellow = 0x0000FFFF,
                       kGrey = 0x00C0C0C0, kLightYellow = 0x00C0FFFF, kDarkCyan = 0x00808000, kBlack = 0;
// Every panel shares this size, and is moved back to this spot each time it opens.
constexpr double kPanelWidth = 4815, kPanelHeight = 3675, kOpenLeft = 1260, kOpenTop = 2040;
constexpr double kLineHeight = 225;
const tk::FontSpec kListFont{QStringLiteral("Arial"), 8.25, false, false};
const tk::FontSpec kTextFont{QStringLiteral("Arial"), 6.75, false, false};

// One fixed label: its object name, caption, position, colour and alignment. Its height is always
// kLineHeight, and the caption goes through fromLatin1.
struct PanelText {
    const char* name;
    const char* caption;
    double left, top, width;
    tk::Colorref color;
    tk::Label::Align align;
};

const PanelText kSaveTexts[] = {
    {"Label9", "Please assign this profile a unique name:", 720, 180, 3375, kWhite, tk::Label::kCenter},
    {"Label10", "You will refer to this name when you select a profile to be loaded.", 120, 540, 4575, kWhite,
     tk::Label::kLeft},
    {"Label11", "For best usage, note the device used, as well as special settings.", 120, 780, 4575, kWhite,
     tk::Label::kLeft},
    {"Label13", "Some examples:", 120, 1680, 1200, kWhite, tk::Label::kLeft},
    {"Label14", "cam.example.net [30 sec] USB cam - time stamp", 1320, 1680, 3375, kGreen, tk::Label::kLeft},
    {"Label15", "intranet lobby [5 min] test pattern - date and time", 1320, 1920, 3375, kGreen, tk::Label::kLeft},
    {"Label18", "ftp.mysite.org [1 hr] security cam - inverted stamp", 1320, 2160, 3375, kGreen, tk::Label::kLeft},
};
const PanelText kLoadTexts[] = {
    {"Label3", "Available Profiles:", 120, 120, 3000, kWhite, tk::Label::kLeft},
    {"Label1", "Right clicking on an entry allows profile renaming and deletion", 165, 2760, 4485, kWhite,
     tk::Label::kCenter},
};
const PanelText kPresetTexts[] = {
    {"Label30", "Available Presets:", 120, 120, 3000, kYellow, tk::Label::kLeft},
    {"Label12", "Right clicking on an entry allows preset renaming and deletion.", 195, 2160, 4425, kWhite,
     tk::Label::kCenter},
    {"Label31", "Presets follow the same file convention as profiles.", 630, 2400, 3555, kWhite,
     tk::Label::kCenter},
    {"Label33", "FTP/Intranet configuration information is not saved in a preset.", 195, 2640, 4425, kWhite,
     tk::Label::kCenter},
    {"Label34", "To create your own presets see the profile manager.", 510, 2880, 3795, kWhite,
     tk::Label::kCenter},
};

// Panels start hidden; each is shown only by its open function below.
tk::PictureBox* make_panel(tk::Control* parent, const char* name) {
    auto* panel = new tk::PictureBox(parent, name);
    panel->set_border_style(0);
    panel->set_back_color(kBlack);
    panel->move(kOpenLeft, kOpenTop, kPanelWidth, kPanelHeight);
    panel->hide();
    tk::return_focus_when_hidden(*panel);  // opened over another panel, closing it returns the user there
    return panel;
}

// N is taken from the table's own size, so adding a row needs no other change.
template <std::size_t N>
void add_texts(tk::Control* panel, const PanelText (&texts)[N]) {
    for (const PanelText& t : texts) {
        auto* label = new tk::Label(panel, t.name, QString::fromLatin1(t.caption));
        label->move(t.left, t.top, t.width, kLineHeight);
        label->set_font(kTextFont);
        label->set_fore_color(t.color);
        label->set_alignment(t.align);
    }
}

// Every button is 960 wide; only name, caption, position and height vary.
tk::CommandButton* make_button(tk::Control* panel, const char* name, const char* caption, double left, double top,
                               double height) {
    auto* button = new tk::CommandButton(panel, name, QString::fromLatin1(caption));
    button->move(left, top, 960, height);
    return button;
}

// Both lists share left, top and width; only height and background tell them apart.
tk::ListBox* make_list(tk::Control* panel, const char* name, double height, tk::Colorref ground) {
    auto* list = new tk::ListBox(panel, name);
    list->move(60, 480, 4635, height);
    list->set_font(kListFont);
    list->set_back_color(ground);
    list->set_fore_color(kBlack);
    return list;
}

// Places a panel over the main window with the main panel's picture and brings it to the front.
void open_panel(velmira& w, tk::PictureBox* panel) {
    panel->move(kOpenLeft, kOpenTop);
    panel->set_picture(w.pics.panel);
    panel->zorder_front();
    panel->show();
}

// Runs the panel's got-focus handler when the panel itself takes the focus, as a click on its background
// gives it.
class PanelFocus final : public QObject {
public:
    PanelFocus(QObject* panel, std::function<void()> handler) : QObject(panel), handler_(std::move(handler)) {}

protected:
    // Only focus on the panel itself counts, not focus on a child, since watched is compared with
    // the filter's parent. Returning false lets the panel still receive the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched == parent())
            tk::Control::guarded(handler_);
        return false;
    }

private:
    std::function<void()> handler_;
};

// A widget with NoFocus would never see FocusIn, so it is given ClickFocus; any other policy is
// kept. The filter object is parented to the widget.
void watch_got_focus(tk::PictureBox* panel, std::function<void()> handler) {
    QWidget* w = panel->widget();
    if (w->focusPolicy() == Qt::NoFocus)
        w->setFocusPolicy(Qt::ClickFocus);
    w->installEventFilter(new PanelFocus(w, std::move(handler)));
}

// Held here until the panel is hidden; timers, menus and the palette keep working.
void wait_while_shown(tk::PictureBox* panel) {
    // Each pass pumps events for one kPumpSliceMs slice. Every open function below therefore
    // blocks its caller, count_profiles_and_presets included, until the panel is hidden.
    while (panel->visible())
        tk::pump_wait(tk::kPumpSliceMs);
}

}  // namespace

// Entry i of the list is the description of file i; returns the number of files.
int fill_file_list(velmira& w, tk::ListBox* list, tk::FileList& files) {
    list->clear();
    // The file list is pointed at app_path and reread before filling, so the entries match the
    // folder as it is now.
    files.path = w.st.app.app_path;
    files.refresh();
    for (int i = 0; i < files.list_count(); ++i)
        list->add_item(profiles::first_field(w.st.app.app_path + files.list(i)).trimmed());
    return files.list_count();
}

// This must run before any open function or handler here touches the panel, list or button
// pointers.
void velmira::create_profile_panels() {
    prof_save = make_panel(form.get(), "prof_save");
    add_texts(prof_save, kSaveTexts);
    watch_got_focus(prof_save, [this] { prof_save_GotFocus(); });
    profile_name = new tk::TextBox(prof_save, "profile_name");
    profile_name->move(120, 1200, 4575, 315);
    profile_name->set_font(kListFont);
    profile_name->set_fore_color(kRed);
    profile_name->set_back_color(kWhite);
    // Centring goes through Qt's alignment property on the underlying widget.
    profile_name->widget()->setProperty("alignment", int(Qt::AlignCenter));
    profile_name->on_key_press = [this](int& key) { profile_name_KeyPress(key); };
    Picture1 = new tk::PictureBox(prof_save, "Picture1");
    Picture1->set_border_style(0);
    Picture1->set_back_color(kGrey);
    Picture1->move(120, 2520, 4575, 555);
    c_preset = new tk::CheckBox(Picture1, "c_preset",
                                QStringLiteral("Create an imaging preset (you will be prompted for a description)"));
    c_preset->move(60, 150, 4455, 255);
    c_preset->set_font({QStringLiteral("Arial"), 6.75, false, false});
    c_preset->set_back_color(kGrey);
    // The check box starts disabled; profile_name_KeyPress enables it once the name box has text.
    c_preset->set_enabled(false);
    tk::watch_key_press(*c_preset, [this](int& key) {
        if (key == kKeyEsc) {
            key = 0;
            prof_save->hide();
        }
    });
    Command4 = make_button(prof_save, "Command4", "Exit", 2640, 3240, 315);
    Command4->on_click = [this] { prof_save->hide(); };
    Command3 = make_button(prof_save, "Command3", "Save", 3720, 3240, 315);
    // Save calls Command13_Click only with a name and then hides the panel either way;
    // Command13_Click still asks before writing.
    Command3->on_click = [this] {
        if (!profile_name->text().isEmpty())
            Command13_Click();
        prof_save->hide();
    };

    prof_load = make_panel(form.get(), "prof_load");
    add_texts(prof_load, kLoadTexts);
    watch_got_focus(prof_load, [this] { prof_load_GotFocus(); });
    prof_select = make_list(prof_load, "prof_select", 2160, kLightYellow);
    vlpfiles = std::make_unique<tk::FileList>(QStringLiteral("vlpfiles"), QStringLiteral("*.VLP"));
    // A single click only enables Select, while a double-click enables it and loads at once.
    prof_select->on_click = [this] { Command13->set_enabled(true); };
    prof_select->on_dbl_click = [this] {
        Command13->set_enabled(true);
        Command13_Click();
    };
    prof_select->on_mouse_down = [this](const tk::MouseEvent& e) { prof_select_MouseDown(e); };
    tk::watch_key_press(*prof_select, [this](int& key) { prof_select_KeyPress(key); });
    Command12 = make_button(prof_load, "Command12", "Exit", 1320, 3180, 360);
    Command12->on_click = [this] {
        prof_load->hide();
        // Exit on the loader hides the save panel as well.
        prof_save->hide();
    };
    Command13 = make_button(prof_load, "Command13", "Select", 2760, 3180, 360);
    // Select stays disabled until an entry is clicked or double-clicked.
    Command13->set_enabled(false);
    Command13->on_click = [this] { Command13_Click(); };
    // Esc on either button hides this panel, the same as Esc in the list.
    for (tk::Control* button : {Command12, Command13})
        tk::watch_key_press(*button, [this](int& key) {
            if (key == kKeyEsc) {
                key = 0;
                prof_load->hide();
            }
        });

    pset_mgr = make_panel(form.get(), "pset_mgr");
    add_texts(pset_mgr, kPresetTexts);
    pset_select = make_list(pset_mgr, "pset_select", 1530, kDarkCyan);
    vlsfiles = std::make_unique<tk::FileList>(QStringLiteral("vlsfiles"), QStringLiteral("*.VLS"));
    // Unlike the profile list, a single click here leaves preset_ok alone; presetz sets it from
    // whether any preset exists.
    pset_select->on_dbl_click = [this] { preset_ok_Click(); };
    pset_select->on_mouse_down = [this](const tk::MouseEvent& e) { pset_select_MouseDown(e); };
    tk::watch_key_press(*pset_select, [this](int& key) { pset_select_KeyPress(key); });
    Command2 = make_button(pset_mgr, "Command2", "Exit", 1320, 3240, 360);
    Command2->on_click = [this] { pset_mgr->hide(); };
    preset_ok = make_button(pset_mgr, "preset_ok", "Select", 2760, 3240, 360);
    preset_ok->set_enabled(false);
    preset_ok->on_click = [this] { preset_ok_Click(); };
    for (tk::Control* button : {Command2, preset_ok})
        tk::watch_key_press(*button, [this](int& key) {
            if (key == kKeyEsc) {
                key = 0;
                pset_mgr->hide();
            }
        });

    // The rename and delete items of both popups are bound here too, so the list's right-click
    // menus work once this has run.
    menu("menu_ssettings")->on_click = [this] { menu_ssettings_Click(); };
    menu("menu_lsettings")->on_click = [this] { menu_lsettings_Click(); };
    menu("menu_pset")->on_click = [this] { presetz(); };
    menu("rename_profile")->on_click = [this] { rename_profile_Click(); };
    menu("delete_profile")->on_click = [this] { delete_profile_Click(); };
    menu("rename_preset")->on_click = [this] { rename_preset_Click(); };
    menu("delete_preset")->on_click = [this] { delete_preset_Click(); };
}

// Profiles take precedence: if any .VLP file exists, the loader opens and presets are never
// counted. The .VLS count is only read and offered when there are no profiles, and each open call
// blocks until its panel is hidden.
void velmira::count_profiles_and_presets() {
    vlpfiles->path = st.app.app_path;
    vlpfiles->refresh();
    if (const int profiles = vlpfiles->list_count(); profiles > 0) {
        statusupd(QStringLiteral("SYS: %1 profiles detected").arg(profiles));
        menu_lsettings_Click();
        return;
    }
    statusupd(QStringLiteral("SYS: No profiles detected"));
    vlsfiles->path = st.app.app_path;
    vlsfiles->refresh();
    const int presets = vlsfiles->list_count();
    if (presets == 0) {
        statusupd(QStringLiteral("SYS: No presets detected"));
        return;
    }
    statusupd(QStringLiteral("SYS: %1 presets detected").arg(presets));
    presetz();
}

void velmira::menu_ssettings_Click() {
    // Same placement as open_panel, but the name box is cleared on every open and the panel is
    // shown before it is brought to the front.
    prof_save->move(kOpenLeft, kOpenTop);
    prof_save->set_picture(pics.panel);
    profile_name->set_text(QString());
    c_preset->set_value(0);  // its enabled state stays as the last key left it
    prof_save->show();
    prof_save->zorder_front();
    profile_name->widget()->setFocus(Qt::OtherFocusReason);
    wait_while_shown(prof_save);
}

void velmira::menu_lsettings_Click() {
    open_panel(*this, prof_load);
    // An empty list has no entry for Select to load.
    if (fill_file_list(*this, prof_select, *vlpfiles) > 0)
        prof_select->set_list_index(0);
    else
        Command13->set_enabled(false);
    prof_load->show();
    prof_select->widget()->setFocus(Qt::OtherFocusReason);
    wait_while_shown(prof_load);
}

// preset_ok follows whether the list has any entry, so with no presets Select stays disabled.
void velmira::presetz() {
    open_panel(*this, pset_mgr);
    const bool any = fill_file_list(*this, pset_select, *vlsfiles) > 0;
    if (any)
        pset_select->set_list_index(0);
    preset_ok->set_enabled(any);
    pset_mgr->zorder_front();
    pset_mgr->show();
    pset_select->widget()->setFocus(Qt::OtherFocusReason);
    wait_while_shown(pset_mgr);
}

void velmira::profile_name_KeyPress(int& KeyAscii) {
    // Judged on the text before this key takes effect.
    c_preset->set_enabled(!profile_name->text().isEmpty());
    if (KeyAscii == kKeyEnter && !profile_name->text().isEmpty())
        Command13_Click();
    // Commas are swallowed here, and Command13_Click also refuses them in a preset description.
    if (KeyAscii == kKeyComma)
        KeyAscii = 0;
    if (KeyAscii == kKeyEsc) {
        KeyAscii = 0;
        prof_save->hide();
    }
}

// A click on the panel background lands in the name box, because this handler passes the focus on.
void velmira::prof_save_GotFocus() { profile_name->widget()->setFocus(Qt::OtherFocusReason); }

void velmira::prof_load_GotFocus() { prof_select->widget()->setFocus(Qt::OtherFocusReason); }

// Enter only moves the focus to Select; it does not load.
void velmira::prof_select_KeyPress(int& KeyAscii) {
    if (KeyAscii == kKeyEnter) {
        KeyAscii = 0;
        Command13->widget()->setFocus(Qt::OtherFocusReason);
    } else if (KeyAscii == kKeyEsc) {
        KeyAscii = 0;
        prof_load->hide();
    }
}

void velmira::pset_select_KeyPress(int& KeyAscii) {
    if (KeyAscii == kKeyEsc) {
        KeyAscii = 0;
        pset_mgr->hide();
    }
}

// The entry under the pointer is selected first, so the menu acts on the entry the user clicked; a click
// beside every entry opens no menu.
void velmira::prof_select_MouseDown(const tk::MouseEvent& e) {
    if (e.button != int(tk::MouseButton::right))
        return;
    // A negative index means the point is beside every entry.
    const int index = prof_select->index_at(e.x, e.y);
    if (index < 0)
        return;
    prof_select->set_list_index(index);
    services.dialogs->popup_menu(*form, *menu("profile_popup"));
}

void velmira::pset_select_MouseDown(const tk::MouseEvent& e) {
    if (e.button != int(tk::MouseButton::right))
        return;
    const int index = pset_select->index_at(e.x, e.y);
    if (index < 0)
        return;
    pset_select->set_list_index(index);
    services.dialogs->popup_menu(*form, *menu("preset_popup"));
}

// Both panels are handled here: a save when prof_save is visible, then a load when prof_load is.
// Both panels are hidden at the end, except when the user answers No, which returns with the panel
// still open.
void velmira::Command13_Click() {
    if (prof_save->visible()) {
        if (profile_name->text().isEmpty()) {
            services.dialogs->msgbox(QStringLiteral("You must enter a profile description!"),
                                     tk::kOkOnly | tk::kQuestion, QStringLiteral("Velmira profile manager"));
            prof_load->hide();
            prof_save->hide();
            return;
        }
        if (services.dialogs->msgbox(QStringLiteral("Save current profile?"), tk::kYesNo | tk::kQuestion,
                                     QStringLiteral("Save Velmira Profile")) != tk::kAnswerYes)
            return;
        // A name already in use (two saves in one minute, dates whose digits coincide) gets a letter.
        const QString fnz = profiles::unused_profile_name(
            st.app.app_path,
            profiles::derived_profile_name(services.clock->date(), services.clock->time_of_day()));
        // The preset reuses the profile's derived name fnz, which write_preset maps through
        // preset_name_of.
        write_profile(fnz);
        if (c_preset->value() == 1) {
            QString answer;
            // The prompt repeats until the answer has no comma, and an empty answer saves no
            // preset.
            for (;;) {
                answer = services.dialogs->inputbox(
                    QStringLiteral("Please enter a name for your new preset\r\n"
                                   "eg: 320x240 - Inverted security camera stamp w/ date & time"),
                    QStringLiteral("Name Preset"), QString());
                if (!answer.contains(QLatin1Char(',')))
                    break;
                services.dialogs->msgbox(QStringLiteral("You cannot use commas in a preset definition."),
                                         tk::kOkOnly | tk::kExclamation, QStringLiteral("Velmira Preset Manager"));
            }
            if (!answer.isEmpty())
                write_preset(fnz, answer);
        }
    }
    if (prof_load->visible()) {
        if (services.dialogs->msgbox(QStringLiteral("Load selected profile?"), tk::kYesNo | tk::kQuestion,
                                     QStringLiteral("Load Velmira Profile")) != tk::kAnswerYes)
            return;
        // The list index doubles as the file index, as fill_file_list pairs them.
        const int index = prof_select->list_index();
        if (index >= 0 && index < vlpfiles->list_count())
            load_profile(vlpfiles->list(index));
        else
            load_profile(QString());  // no file belongs to the entry: the loader's failure message
    }
    // This is reached after a save, after a load, or when neither panel is visible.
    prof_load->hide();
    prof_save->hide();
}

// The list index is guarded the same way as in the profile load. The manager closes after any
// attempt, loaded or not, but stays open when the answer is No.
void velmira::preset_ok_Click() {
    if (services.dialogs->msgbox(QStringLiteral("Load selected profile?"), tk::kYesNo | tk::kQuestion,
                                 QStringLiteral("Load Velmira Profile")) != tk::kAnswerYes)
        return;
    const int index = pset_select->list_index();
    load_preset(index >= 0 && index < vlsfiles->list_count() ? vlsfiles->list(index) : QString());
    pset_mgr->hide();
}

}  // namespace vp

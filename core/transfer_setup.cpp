// The transfer setup panel `m2`: an overlay of the main window that holds the transfer settings.
#include "transfer_setup.h"

#include <QKeyEvent>
#include <QProxyStyle>
#include <QWidget>

#include "focus_return.h"
#include "keys.h"
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

// Colours are 0x00BBGGRR, so red is the low byte.
constexpr tk::Colorref kBlack = 0x00000000, kWhite = 0x00FFFFFF, kRed = 0x000000FF, kYellow = 0x0000FFFF,
                       kCyan = 0x00FFFF00, kGreen = 0x0000FF00;
const tk::FontSpec kTitleFont{QStringLiteral("Arial"), 12, true, false};
const tk::FontSpec kButtonFont{QStringLiteral("Arial"), 8.25, false, false};
// The main panel's mode label.
const tk::FontSpec kModeLabelFont{QStringLiteral("Arial"), 8.25, false, false};
constexpr double kModeLabelLeft = 4260, kModeLabelTop = 60;
constexpr double kLabelHeight = 195, kTitleHeight = 285;

// One row per panel caption; a row with a member also stores the created label in that velmira
// field, so show_transfer_mode can hide it.
struct PanelLabel {
    tk::Label* velmira::*member;  // nullptr: a caption nobody changes
    const char* name;
    const char* caption;
    double left, top, width, height;
    tk::Label::Align align;
    tk::Colorref color;
    bool title;
};
const PanelLabel kPanelLabels[] = {
    {nullptr, "Label5", "TRANSFER SETUP", 1200, 120, 2400, kTitleHeight, tk::Label::kCenter, kRed, true},
    {nullptr, "Label6", "MODE", 3960, 120, 735, kTitleHeight, tk::Label::kCenter, kWhite, true},
    {&velmira::ftp_server_label, "Label7", "FTP Server", 120, 480, 840, kLabelHeight, tk::Label::kRight, kWhite,
     false},
    {nullptr, "Label8", "File Path", 300, 900, 660, kLabelHeight, tk::Label::kRight, kWhite, false},
    {nullptr, "Label9", "UNIX: /mypath   DOS: C:\\MYPATH", 1020, 1260, 2655, kLabelHeight, tk::Label::kCenter,
     kWhite, false},
    {&velmira::username_label, "Label10", "Username", 180, 1560, 800, kLabelHeight, tk::Label::kLeft, kWhite,
     false},
    {&velmira::password_label, "Label11", "Password", 2040, 1560, 780, kLabelHeight, tk::Label::kRight, kWhite,
     false},
};

// One row per mode option; its click handler is a velmira member called through the pointer.
struct PanelOption {
    tk::OptionButton* velmira::*member;
    const char* name;
    const char* caption;
    double top;
    void (velmira::*on_click)();
};
const PanelOption kOptions[] = {
    {&velmira::internet, "internet", "Inter-A", 480, &velmira::internet_Click},
    {&velmira::INTERB, "INTERB", "Inter-B", 780, &velmira::INTERB_Click},
    {&velmira::intranet, "intranet", "Intranet", 1080, &velmira::intranet_Click},
};
constexpr double kOptionLeft = 3840, kOptionWidth = 975, kOptionHeight = 210;

// One row per text box; field names the transfer_settings string that the box writes on every
// change.
struct PanelBox {
    tk::TextBox* velmira::*member;
    const char* name;
    double left, top, width, height;
    QString transfer_settings::*field;
};
const PanelBox kBoxes[] = {
    {&velmira::hostaddr, "hostaddr", 1020, 480, 2715, 285, &transfer_settings::hostaddr},
    {&velmira::destpath, "destpath", 1020, 840, 2715, 285, &transfer_settings::destpath},
    {&velmira::username, "username", 1020, 1500, 792, 288, &transfer_settings::username},
    {&velmira::password, "password", 2880, 1500, 855, 285, &transfer_settings::password},
};

// The masked password box shows "*" for every character, whatever the desktop style would use.
class StarPasswordStyle final : public QProxyStyle {
public:
    // A mask delay of 0 hides each typed character at once; every other hint goes to the desktop
    // style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Typed keys of the controls that have no key handler of their own in the toolkit (the panel, the
// options, OK). The path box is watched too: a key it leaves unhandled (Esc) must stay there instead of
// travelling up to the panel, whose Esc would close it.
class PanelKeys final : public QObject {
public:
    PanelKeys(QObject* parent, std::function<void(int&)> key_press, QWidget* path_box)
        : QObject(parent), key_press_(std::move(key_press)), path_box_(path_box) {}

protected:
    // Only key presses are handled; every other event goes on its normal way.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The path box gets the event itself, and returning true stops the ordinary delivery, so
        // the box does not handle it twice and nothing passes up to the panel.
        if (watched == path_box_) {
            static_cast<QObject*>(path_box_)->event(event);
            event->accept();
            return true;
        }
        // Keys without an ASCII value go on untouched.
        int ascii = tk::key_ascii_of(static_cast<QKeyEvent*>(event));
        if (ascii == 0)
            return false;
        tk::Control::guarded([&] { key_press_(ascii); });
        // The key is consumed only when the handler cleared the code: Esc becomes 0 and is
        // swallowed as the panel hides, while a letter keeps its code and is delivered normally.
        return ascii == 0;
    }

private:
    std::function<void(int&)> key_press_;
    QWidget* path_box_;
};

}  // namespace

// INTER-A is also the text for any value outside the three listed.
QString tmode_text(transfer_mode mode) {
    switch (mode) {
    case transfer_mode::inter_b: return QStringLiteral("INTER-B");
    case transfer_mode::intranet: return QStringLiteral("INTRANET");
    case transfer_mode::inter_a: break;
    }
    return QStringLiteral("INTER-A");
}

// Builds the panel hidden; menu_setup_Click shows it.
void velmira::create_transfer_panel() {
    m2 = new tk::PictureBox(form.get(), "m2");
    m2->set_border_style(0);
    m2->set_back_color(kBlack);
    m2->move(transfer_panel_layout::kOpenLeft, transfer_panel_layout::kOpenTop, transfer_panel_layout::kWidth,
             transfer_panel_layout::kHeight);
    m2->hide();
    tk::return_focus_when_hidden(*m2);  // opened over another panel, closing it returns the user there

    for (const PanelLabel& l : kPanelLabels) {
        auto* label = new tk::Label(m2, l.name, QString::fromLatin1(l.caption));
        label->move(l.left, l.top, l.width, l.height);
        label->set_alignment(l.align);
        label->set_transparent(true);
        label->set_fore_color(l.color);
        if (l.title)
            label->set_font(kTitleFont);
        // Rows without a member leave no pointer, so those captions are never reached again.
        if (l.member)
            this->*l.member = label;
    }

    for (const PanelBox& b : kBoxes) {
        auto* box = new tk::TextBox(m2, b.name);
        box->move(b.left, b.top, b.width, b.height);
        box->set_back_color(kYellow);
        box->set_fore_color(kBlack);
        const auto field = b.field;
        // Each edit writes straight into st.transfer, so the settings follow the boxes without OK
        // being pressed.
        box->on_change = [this, box, field] { st.transfer.*field = box->text(); };
        this->*b.member = box;
    }
    password->set_password_char(QLatin1Char('*'));
    // Parented to the panel after the box, so it outlives the box when the panel goes.
    auto* star_style = new StarPasswordStyle;
    star_style->setParent(m2->widget());
    password->widget()->setStyle(star_style);
    // Esc in these three boxes closes the panel through m2_KeyPress; the path box has its own
    // handler, which does nothing on Esc.
    for (tk::TextBox* box : {hostaddr, username, password})
        box->on_key_press = [this](int& key) { m2_KeyPress(key); };
    destpath->on_key_press = [this](int& key) { destpath_KeyPress(key); };

    Command9 = new tk::CommandButton(m2, "Command9", QStringLiteral("OK"));
    Command9->move(3900, 1500, 870, 285);
    Command9->set_font(kButtonFont);
    Command9->on_click = [this] { Command9_Click(); };

    for (const PanelOption& o : kOptions) {
        auto* option = new tk::OptionButton(m2, o.name, QString::fromLatin1(o.caption));
        option->move(kOptionLeft, o.top, kOptionWidth, kOptionHeight);
        option->set_back_color(kBlack);
        option->set_fore_color(kCyan);
        const auto handler = o.on_click;
        // The handler is copied into the lambda, so each option calls its own member.
        option->on_click = [this, handler] { (this->*handler)(); };
        this->*o.member = option;
    }

    // One filter, parented to the panel's widget, serves the panel, the three options, OK and the
    // path box.
    auto* keys = new PanelKeys(m2->widget(), [this](int& key) { m2_KeyPress(key); }, destpath->widget());
    for (tk::Control* c : std::initializer_list<tk::Control*>{m2, internet, INTERB, intranet, Command9})
        c->widget()->installEventFilter(keys);
    destpath->widget()->installEventFilter(keys);

    // tmode only gets its place, colour and font here; its caption comes from show_transfer_mode.
    tmode->move(kModeLabelLeft, kModeLabelTop);
    tmode->set_fore_color(kGreen);
    tmode->set_font(kModeLabelFont);
    // Inter-A is the option selected when the panel is built.
    internet->set_value(true);
    menu("menu_setup")->on_click = [this] { menu_setup_Click(); };
}

// Each opening puts the panel back at its open position, in front of its sibling controls.
void velmira::menu_setup_Click() {
    m2->move(transfer_panel_layout::kOpenLeft, transfer_panel_layout::kOpenTop);
    m2->show();
    m2->zorder_front();
    // The host box is hidden in intranet mode, so focus is set only when it shows.
    if (hostaddr->visible())
        hostaddr->widget()->setFocus(Qt::OtherFocusReason);
    // Held here until OK, Esc or anything else hides the panel; timers, menus and the palette keep working.
    while (m2->visible())
        tk::pump_wait(tk::kPumpSliceMs);
}

// Hiding the panel is what ends the wait loop of menu_setup_Click.
void velmira::Command9_Click() { m2->hide(); }

void velmira::show_transfer_mode(transfer_mode mode) {
    st.transfer.mode = mode;
    tmode->set_caption(tmode_text(mode));
    // Inter-A and Inter-B show the server, user and password rows; intranet hides them and leaves
    // only the file path.
    const bool ftp = mode != transfer_mode::intranet;
    for (tk::Control* c : std::initializer_list<tk::Control*>{ftp_server_label, username_label, password_label,
                                                              hostaddr, username, password})
        c->set_visible(ftp);
}

// Runs only for the option now selected, so a click that leaves it unset changes nothing.
void velmira::internet_Click() {
    if (internet->value())
        show_transfer_mode(transfer_mode::inter_a);
}

void velmira::INTERB_Click() {
    if (INTERB->value())
        show_transfer_mode(transfer_mode::inter_b);
}

void velmira::intranet_Click() {
    if (intranet->value())
        show_transfer_mode(transfer_mode::intranet);
}

void velmira::m2_KeyPress(int& KeyAscii) {
    if (KeyAscii != kKeyEsc)
        return;
    // A zeroed code marks the key as used, so PanelKeys swallows it.
    KeyAscii = 0;
    m2->hide();
}

// Enter moves focus to OK only in intranet mode; in the FTP modes the key is left alone.
void velmira::destpath_KeyPress(int& KeyAscii) {
    if (KeyAscii == kKeyEnter && intranet->value())
        Command9->widget()->setFocus(Qt::OtherFocusReason);
}

// Only the option and the boxes are set; st.transfer.mode itself is not written here.
void velmira::set_transfer_settings(const transfer_settings& t) {
    switch (t.mode) {
    case transfer_mode::inter_a: internet->set_value(true); break;
    case transfer_mode::inter_b: INTERB->set_value(true); break;
    case transfer_mode::intranet: intranet->set_value(true); break;
    }
    hostaddr->set_text(t.hostaddr);
    destpath->set_text(t.destpath);
    username->set_text(t.username);
    password->set_text(t.password);
}

}  // namespace vp

// The image effects panel: a floating panel on the main window choosing the effect applied to every grabbed
// frame (none, a mirror either way, or a rotation by whole degrees) before anything is stamped on it.
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "core/velmira.h"
#include "focus_return.h"

namespace vp {

namespace {

constexpr int kKeyEsc = 27;
constexpr tk::Colorref kBlack = 0x00000000, kWhite = 0x00FFFFFF, kYellow = 0x0000FFFF, kGreen = 0x0000FF00;
constexpr double kPanelWidth = 4815, kPanelHeight = 1125;
// Where the panel opens on the main window.
constexpr double kOpenLeft = 1270, kOpenTop = 780;
constexpr int kMinDegrees = 1, kMaxDegrees = 359;
constexpr int kSmallStep = 1, kLargeStep = 5;  // arrow keys, Page Up/Down

struct EffectOption {
    tk::OptionButton* velmira::*member;
    const char* name;
    const char* caption;
    double left, top;
    void (velmira::*on_click)();
};

const EffectOption kOptions[] = {
    {&velmira::none, "none", "Normal", 60, 300, &velmira::none_Click},
    {&velmira::vflip, "vflip", "Vert. Flip", 1320, 300, &velmira::vflip_Click},
    {&velmira::hflip, "hflip", "Horiz. Flip", 60, 540, &velmira::hflip_Click},
    {&velmira::r_rot, "r_rot", "Rotate", 1320, 540, &velmira::r_rot_Click},
};
constexpr double kOptionWidth = 1200, kOptionHeight = 225;

// Typed keys of the controls without a key handler of their own in the toolkit (options, button, slider),
// and the panel's own focus.
class EffectKeys final : public QObject {
public:
    EffectKeys(QObject* panel, velmira& vm) : QObject(panel), panel_(panel), vm_(vm) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched == panel_) {
            tk::Control::guarded([&] { vm_.m8_GotFocus(); });
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        int ascii = key->key() == Qt::Key_Escape ? kKeyEsc
                    : key->text().isEmpty()      ? 0
                                                 : int(key->text().at(0).unicode());
        if (ascii == 0)
            return false;
        tk::Control::guarded([&] { vm_.effects_KeyPress(ascii); });
        return ascii == 0;
    }

private:
    QObject* panel_;
    velmira& vm_;
};

}  // namespace

void velmira::create_effects_panel() {
    m8 = new tk::PictureBox(form.get(), "m8");
    m8->set_border_style(0);
    m8->set_back_color(kBlack);
    m8->move(kOpenLeft, kOpenTop, kPanelWidth, kPanelHeight);
    m8->hide();
    tk::return_focus_when_hidden(*m8);  // opened over another panel, closing it returns the user there

    Label40 = new tk::Label(m8, "Label40", QStringLiteral("Image Effects"));
    Label40->move(60, 60, 1455, 195);
    Label40->set_fore_color(kYellow);
    Label40->set_font({QStringLiteral("Arial"), 8.25, false, false});

    for (const EffectOption& o : kOptions) {
        auto* option = new tk::OptionButton(m8, o.name, QString::fromLatin1(o.caption));
        option->move(o.left, o.top, kOptionWidth, kOptionHeight);
        option->set_back_color(kBlack);
        option->set_fore_color(kWhite);
        this->*o.member = option;
    }

    Label20 = new tk::Label(m8, "Label20", QStringLiteral("1 Deg."));
    Label20->move(2220, 540, 795, 210);
    Label20->set_alignment(tk::Label::kCenter);
    Label20->set_fore_color(kWhite);

    rot = new tk::Slider(m8, "rot", kMinDegrees, kMaxDegrees, kMinDegrees);
    rot->move(3120, 540, 615, 255);
    rot->set_steps(kSmallStep, kLargeStep, 0);

    Command1 = new tk::CommandButton(m8, "Command1", QStringLiteral("Hide"));
    Command1->move(4080, 660, 630, 300);

    Label23 = new tk::Label(m8, "Label23", QStringLiteral("The effects apply to the source image only."));
    Label23->move(60, 780, 3960, 195);
    Label23->set_fore_color(kGreen);

    // "Normal" is selected before the handlers are bound: at start the slider stays enabled.
    none->set_value(true);
    st.imaging.fx = image_fx::fx_normal;
    st.imaging.fx_degrees = std::int16_t(rot->value());
    for (const EffectOption& o : kOptions) {
        const auto handler = o.on_click;
        (this->*o.member)->on_click = [this, handler] { (this->*handler)(); };
    }
    rot->on_change = [this] { rot_Change(); };
    Command1->on_click = [this] { Command1_Click(); };

    auto* keys = new EffectKeys(m8->widget(), *this);
    for (tk::Control* c : std::initializer_list<tk::Control*>{m8, none, hflip, vflip, r_rot, rot, Command1})
        c->widget()->installEventFilter(keys);

    menu("menu_ifx")->on_click = [this] { menu_ifx_Click(); };
}

void velmira::menu_ifx_Click() {
    m8->move(kOpenLeft, kOpenTop);
    m8->show();
    m8->zorder_front();
    Command1->widget()->setFocus(Qt::OtherFocusReason);
}

void velmira::m8_GotFocus() { Command1->widget()->setFocus(Qt::OtherFocusReason); }

void velmira::Command1_Click() { m8->hide(); }

void velmira::effects_KeyPress(int& KeyAscii) {
    if (KeyAscii != kKeyEsc)
        return;
    KeyAscii = 0;
    m8->hide();
}

void velmira::none_Click() {
    if (!none->value())
        return;
    st.imaging.fx = image_fx::fx_normal;
    rot->set_enabled(false);
}

void velmira::hflip_Click() {
    if (!hflip->value())
        return;
    st.imaging.fx = image_fx::fx_hflip;
    rot->set_enabled(false);
}

void velmira::vflip_Click() {
    if (!vflip->value())
        return;
    st.imaging.fx = image_fx::fx_vflip;
    rot->set_enabled(false);
}

void velmira::r_rot_Click() {
    rot->set_enabled(r_rot->value());
    if (r_rot->value())
        st.imaging.fx = image_fx::fx_rotate;
}

void velmira::rot_Change() {
    st.imaging.fx_degrees = std::int16_t(rot->value());
    show_rotation_degrees();
}

void velmira::show_rotation_degrees() {
    // The toolkit's signed number text: a blank stands where a minus sign would.
    const int value = rot->value();
    Label20->set_caption((value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) +
                         QStringLiteral(" Deg."));
}

}  // namespace vp

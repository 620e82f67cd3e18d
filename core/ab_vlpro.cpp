/*
 * Builds and runs the about box: a main panel with icon, title, four picture tiles, a red rule and
 * Credits/OK buttons, plus a hidden credits panel laid out from a table of lines. Credits runs a
 * loop that moves the panel up by kCredsStep per pause and pumps events, restarting it below the
 * main panel each time it has scrolled off. The loop ends only when something hides the panel: Esc
 * on either window, OK, or unloading the form. The owner's menu handler makes the box on first use
 * and reuses it afterwards.
 */
#include "ab_vlpro.h"

#include <QImage>

#include "keys.h"
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

// 27 is the ASCII code of Esc.
constexpr int kKeyEsc = 27;
// Colours use the 0x00BBGGRR order.
constexpr tk::Colorref kBlack = 0, kWhite = 0x00FFFFFF, kGreen = 0x0000FF00, kYellow = 0x0000FFFF,
                       kRed = 0x000000FF;
const QString kCaption = QStringLiteral("About Velmira PRO");
const QString kScrollCaption = QStringLiteral("Press ESC to exit");
// A steady pause per step: the panel climbs 10 twips about every 15 ms.
constexpr double kCreditsPause = 0.015;

// A line's bold flag picks both its font and how far the next line moves down.
struct CreditLine {
    const char* text;
    tk::Colorref color;
    bool bold;
};

// The acknowledgements, top to bottom; a null text is a red rule.
const CreditLine kCredits[] = {
    {"VELMIRA PRO", kYellow, true},
    {"BETA 3", kRed, true},
    {nullptr, kRed, false},
    {"Capture, composition and publishing", kGreen, true},
    {"The Velmira team", kWhite, false},
    {"GIF conversion engine", kGreen, true},
    {"Tessora, by the Velmira team", kWhite, false},
    {"Stamps and effects", kGreen, true},
    {"The Velmira team", kWhite, false},
    {"Sounds and pictures", kGreen, true},
    {"Drawn and synthesized by our own tools", kWhite, false},
    {"Built with", kGreen, true},
    {"Qt, GStreamer, libsodium, ALSA", kWhite, false},
    {nullptr, kRed, false},
    {"Thanks to every tester of the betas", kYellow, true},
    {"and to you, for watching.", kYellow, false},
};

// A null image, from a missing or unreadable file, is passed back as it is; any other image is
// converted to 32-bit RGB.
QImage load_picture(const QString& path) {
    QImage img(path);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

ab_vlpro::ab_vlpro(velmira& owner)
    : vm(owner), form(std::make_unique<tk::Form>("ab_vlpro", kCaption)) {
    // The pause is a public function member, so the step timing can be replaced; by default it is
    // the owner's wait.
    credits_pause = [this] { vm.wait(kCreditsPause); };
    form->set_form_border(tk::FormBorder::fixed_tool);
    form->set_in_taskbar(false);
    form->set_back_color(kBlack);
    form->move(0, 0, kWidth, kHeight);
    // Closing the form runs Form_Unload, which hides the credits panel, so a running scroll loop
    // ends too.
    form->on_query_unload = [this] { Form_Unload(); };

    // The file names are appended straight to app_path, so the path must already end with a
    // separator.
    const QString folder = vm.st.app.app_path;
    Picture3 = new tk::PictureBox(form.get(), "Picture3");
    Picture3->set_border_style(0);
    Picture3->set_back_color(kBlack);
    Picture3->move(0, 0, kCredsWidth, 3015);

    icon = new tk::ImageBox(Picture3, "Image1");
    icon->move(240, 180, 480, 480);
    icon->set_picture(load_picture(folder + QStringLiteral("vpicon.bmp")));
    title = new tk::Label(Picture3, "Label1", QStringLiteral("Velmira PRO BETA 3"));
    title->set_font({QStringLiteral("Arial"), 12, true, false});
    title->set_fore_color(kWhite);
    title->move(900, 300, 4500, 360);
    // The tiles sit at x 1080, 1980, 2880 and 3780. They are named Image2 to Image5 and show
    // ab_pic1.bmp to ab_pic4.bmp.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        tiles[i] = new tk::ImageBox(Picture3, QStringLiteral("Image%1").arg(i + 2));
        tiles[i]->move(1080 + double(i) * 900, 900, 360, 360);
        tiles[i]->set_picture(load_picture(folder + QStringLiteral("ab_pic%1.bmp").arg(i + 1)));
    }
    red_line = new tk::Shape(Picture3, "Line1");
    red_line->set_line_style(tk::LineStyle::transparent);
    red_line->set_fill(tk::ShapeFill::solid);
    red_line->set_fill_color(kRed);
    // The rule runs from 120 to 120 + 5400 = 5520.
    red_line->move(120, 1500, kWidth - 360, 45);

    Command1 = new tk::CommandButton(Picture3, "Command1", QStringLiteral("Credits"));
    Command1->move(1500, 1800, 1215, 375);
    Command1->on_click = [this] { Command1_Click(); };
    Command2 = new tk::CommandButton(Picture3, "Command2", QStringLiteral("OK"));
    Command2->move(2880, 1800, 1215, 375);
    Command2->on_click = [this] { Command2_Click(); };

    create_credits();
    tk::watch_key_press(*form, [this](int& key) { Form_KeyPress(key); });
}

ab_vlpro::~ab_vlpro() = default;

// The panel starts hidden, past the form's right edge at 6360. The label at top T advances the
// next one by 420 when bold and by 600 when plain; a rule's bar is drawn at T + 150 and takes 480.
// Rows begin 600, 1020, then a rule with its bar at 1590. n counts both labels and rules, so every
// name differs.
void ab_vlpro::create_credits() {
    creds = new tk::PictureBox(form.get(), "creds");
    creds->set_border_style(0);
    creds->set_back_color(kBlack);
    creds->move(kWidth + 600, 0, kCredsWidth, kCredsHeight);
    creds->hide();
    double top = 600;
    int n = 0;
    for (const CreditLine& line : kCredits) {
        if (!line.text) {
            auto* rule = new tk::Shape(creds, QStringLiteral("rule%1").arg(++n));
            rule->set_line_style(tk::LineStyle::transparent);
            rule->set_fill(tk::ShapeFill::solid);
            rule->set_fill_color(line.color);
            rule->move(600, top + 150, kCredsWidth - 1200, 45);
            top += 480;
            continue;
        }
        auto* label = new tk::Label(creds, QStringLiteral("cred%1").arg(++n), QString::fromLatin1(line.text));
        label->set_font({QStringLiteral("Arial"), line.bold ? 11.0 : 9.75, line.bold, false});
        label->set_fore_color(line.color);
        label->set_alignment(tk::Label::kCenter);
        label->move(0, top, kCredsWidth, 360);
        top += line.bold ? 420 : 600;
    }
    auto* picture = new tk::ImageBox(creds, "credspic");
    // The picture is centred: (5835 - 2400) / 2 = 1717.5.
    picture->move((kCredsWidth - 2400) / 2, top + 300, 2400, 1440);
    picture->set_picture(load_picture(vm.st.app.app_path + QStringLiteral("credspic.bmp")));
    // During the scroll the focus is on this panel, so Esc has to be caught here as well as on the
    // form.
    tk::watch_key_press(*creds, [this](int& key) { creds_KeyPress(key); });
}

void ab_vlpro::Form_Load() {
    // The box is centred on the main window: main centre minus half its own size on each axis.
    const tk::Form& main = *vm.form;
    form->move(main.left() + main.width() / 2 - form->width() / 2,
               main.top() + main.height() / 2 - form->height() / 2);
    form->show();
    form->bring_to_front();
    Command2->set_focus();
}

void ab_vlpro::Command1_Click() {
    // The button is out of reach while the credits run; a second start would only nest a second scroll.
    if (creds->visible())
        return;
    Picture3->hide();
    // below() puts the panel's top at Picture3's bottom: 0 + 3015 = 3015 with its design geometry.
    const auto below = [this] { creds->move(0, Picture3->top() + Picture3->height()); };
    below();
    const QString caption = form->caption();
    form->set_caption(kScrollCaption);
    creds->show();
    creds->set_focus();
    while (creds->visible()) {
        // Once the panel has climbed to minus its own height (-11055), it has left view and starts
        // again below. From 3015 that is 14070 / 10 = 1407 steps, about 21 seconds at 15 ms a
        // step.
        if (creds->top() <= -creds->height())
            below();
        creds->set_top(creds->top() - kCredsStep);
        credits_pause();
        // Pumping lets the Esc and unload handlers run; hiding the panel there is the only way the
        // loop stops.
        tk::pump();
    }
    // Restores the caption that was saved before it was changed to the Esc hint.
    form->set_caption(caption);
    creds->hide();
    Picture3->show();
    // The panel that held the focus is gone; OK takes it back, as when the box opened, so Enter closes it.
    if (form->visible())
        Command2->set_focus();
}

// Form_Unload hides the credits panel first, so a scroll loop that is still running ends.
void ab_vlpro::Command2_Click() {
    Form_Unload();
    form->unload();
}

// The Esc handling is the same as in creds_KeyPress, because either window may hold the focus.
void ab_vlpro::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == kKeyEsc)
        creds->hide();
}

void ab_vlpro::creds_KeyPress(int& KeyAscii) {
    if (KeyAscii == kKeyEsc)
        creds->hide();
}

void ab_vlpro::Form_Unload() {
    creds->hide();
    form->unload();
}

}  // namespace vp

namespace vp {

// Shown without waiting; made once, when first asked for, and kept.
void velmira::menu_about_vpro_Click() {
    // Later calls reuse the kept box; Form_Load centres it again on the main window each time.
    if (!about_box)
        about_box = std::make_unique<ab_vlpro>(*this);
    about_box->Form_Load();
}

}  // namespace vp

/*
 * Builds the control palette window from static placement tables, where each row holds a
 * pointer-to-member naming the toolbar field that receives the new control, its object name and
 * its place in twips. The constructor sets up the form, then creates the buttons, the stamp
 * editors, the text box and tip line, the hidden holders and the tab pages, in that order. Only
 * after all of them are made does it call the wire_ steps. Every control whose tag is its tip is
 * collected in tipped_ as it is made. The tab strip's Click brings the selected tab's page to the
 * front.
 */
#include "toolbar.h"

#include <QFontMetrics>

#include <algorithm>

#include "twips.h"
#include "velmira.h"

namespace vp {

namespace {

// Buttons are 360 wide on a 420-twip column pitch, so neighbours keep a 60-twip gap. The last
// column starts at 60 + 6 * 420 = 2580 and ends at 2940, which leaves the same 60 twips to the
// palette's 3000-twip width.
constexpr double kButtonWidth = 360, kButtonHeight = 330;
constexpr double kColumns[] = {60, 480, 900, 1320, 1740, 2160, 2580};
constexpr double kArrowHeight = 165;  // the volume arrows share one grid cell
// The button rows start at 60, 420 and 780 and are 330 high, so the third row ends at 1110; the
// switch row starts 30 twips below it.
constexpr double kSwitchTop = 1140;

// member lets one loop store each new button into its own named field through this->*member, so
// the table alone decides which field gets which place.
struct ButtonPlace {
    tk::PictureBox* toolbar::*member;
    const char* name;
    double left, top, width, height;
};

// The command buttons, row by row.
const ButtonPlace kButtons[] = {
    {&toolbar::screensaver, "screensaver", kColumns[0], 60, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_fx, "tlb_fx", kColumns[1], 60, kButtonWidth, kButtonHeight},
    {&toolbar::Picture31, "Picture31", kColumns[2], 60, kButtonWidth, kButtonHeight},
    {&toolbar::Picture33, "Picture33", kColumns[3], 60, kButtonWidth, kButtonHeight},
    {&toolbar::Picture38, "Picture38", kColumns[4], 60, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_hlp, "tlb_hlp", kColumns[5], 60, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_quit, "tlb_quit", kColumns[6], 60, kButtonWidth, kButtonHeight},
    {&toolbar::Picture34, "Picture34", kColumns[0], 420, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_pause, "tlb_pause", kColumns[1], 420, kButtonWidth, kButtonHeight},
    {&toolbar::Picture27, "Picture27", kColumns[2], 420, kButtonWidth, kButtonHeight},
    {&toolbar::Picture11, "Picture11", kColumns[3], 420, kButtonWidth, kButtonHeight},
    {&toolbar::Picture35, "Picture35", kColumns[4], 420, kButtonWidth, kButtonHeight},
    {&toolbar::Picture36, "Picture36", kColumns[5], 420, kButtonWidth, kButtonHeight},
    {&toolbar::Picture39, "Picture39", kColumns[6], 420, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_clear, "tlb_clear", kColumns[0], 780, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_psets, "tlb_psets", kColumns[1], 780, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_hold, "tlb_hold", kColumns[2], 780, kButtonWidth, kButtonHeight},
    {&toolbar::Picture14, "Picture14", kColumns[3], 780, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_sfx, "tlb_sfx", kColumns[4], 780, kButtonWidth, kButtonHeight},
    {&toolbar::tlb_mixer, "tlb_mixer", kColumns[5], 780, kButtonWidth, kButtonHeight},
    {&toolbar::Picture8, "Picture8", kColumns[6], 780, kButtonWidth, kArrowHeight},
    {&toolbar::Picture12, "Picture12", kColumns[6], 960, kButtonWidth, kArrowHeight},
};

// Switches carry no geometry: create_buttons takes the column from the row's index. toggle is the
// member function that the switch's click runs.
struct SwitchSpec {
    tk::PictureBox* toolbar::*member;
    const char* name;
    const char* tip;
    void (toolbar::*toggle)();
};

// The stamp switches, one per column.
const SwitchSpec kSwitches[] = {
    {&toolbar::Picture28, "Picture28", "Text stamp", &toolbar::txtbox_fix},
    {&toolbar::tlb_both, "tlb_both", "Time/date stamp", &toolbar::both_fix},
    {&toolbar::Picture29, "Picture29", "Time stamp", &toolbar::timefix},
    {&toolbar::tlb_date, "tlb_date", "Date stamp", &toolbar::datefix},
    {&toolbar::tlb_framenum, "tlb_framenum", "Frame # stamp", &toolbar::frame_fix},
    {&toolbar::tlb_draw, "tlb_draw", "Image stamp", &toolbar::draw_fix},
    {&toolbar::tlb_pip, "tlb_pip", "Picture in picture", &toolbar::pip_fix},
};

// left is the column of the swatch, and color is the back colour it shows when it is first made.
struct SwatchSpec {
    tk::PictureBox* toolbar::*member;
    const char* name;
    const char* tip;
    double left;
    tk::Colorref color;
};

// Colour swatches of the text stamps: column and start colour (0x00BBGGRR).
const SwatchSpec kSwatches[] = {
    {&toolbar::txt_c, "txt_c", "Text color", kColumns[0], 0x0000FFFF},
    {&toolbar::both_c, "both_c", "Time/date color", kColumns[1], 0x0000FF00},
    {&toolbar::time_c, "time_c", "Time color", kColumns[2], 0x0000FF00},
    {&toolbar::date_c, "date_c", "Date color", kColumns[3], 0x000000FF},
    {&toolbar::frame_c, "frame_c", "Frame # color", kColumns[4], 0x00FF00FF},
};
// Editors are 375 wide, so each leaves 45 twips before the next 420-twip column. The label rows at
// 1740, 1980 and 2220 are 240 apart and 210 high.
constexpr double kSwatchTop = 1500, kEditorWidth = 375, kSwatchHeight = 195, kLabelHeight = 210;
constexpr tk::Colorref kEditorText = 0x00FFFFFF;  // reads on the palette's dark background

// Each row carries its own caption and size, because the image and picture-in-picture labels are
// taller than the text-stamp ones.
struct EditorLabelSpec {
    tk::Label* toolbar::*member;
    const char* name;
    const char* caption;
    const char* tip;
    double left, top, width, height;
};

// There are fifteen Font, Pos and Rot labels for the five text stamps, plus three tall labels in
// columns 5 and 6. draw_p (1500 + 930) and pip_p (1980 + 450) both end at 2430, level with the Rot
// row (2220 + 210).
const EditorLabelSpec kEditorLabels[] = {
    {&toolbar::text_f, "text_f", "Font", "Text font", kColumns[0], 1740, kEditorWidth, kLabelHeight},
    {&toolbar::both_f, "both_f", "Font", "Time/date font", kColumns[1], 1740, kEditorWidth, kLabelHeight},
    {&toolbar::time_f, "time_f", "Font", "Time font", kColumns[2], 1740, kEditorWidth, kLabelHeight},
    {&toolbar::date_f, "date_f", "Font", "Date font", kColumns[3], 1740, kEditorWidth, kLabelHeight},
    {&toolbar::frame_f, "frame_f", "Font", "Frame # font", kColumns[4], 1740, kEditorWidth, kLabelHeight},
    {&toolbar::text_p, "text_p", "Pos", "Text position", kColumns[0], 1980, kEditorWidth, kLabelHeight},
    {&toolbar::both_p, "both_p", "Pos", "Time/date position", kColumns[1], 1980, kEditorWidth, kLabelHeight},
    {&toolbar::time_p, "time_p", "Pos", "Time position", kColumns[2], 1980, kEditorWidth, kLabelHeight},
    {&toolbar::date_p, "date_p", "Pos", "Date position", kColumns[3], 1980, kEditorWidth, kLabelHeight},
    {&toolbar::frame_p, "frame_p", "Pos", "Frame # position", kColumns[4], 1980, kEditorWidth, kLabelHeight},
    {&toolbar::text_r, "text_r", "Rot", "Text rotation", kColumns[0], 2220, kEditorWidth, kLabelHeight},
    {&toolbar::both_r, "both_r", "Rot", "Time/date rotation", kColumns[1], 2220, kEditorWidth, kLabelHeight},
    {&toolbar::time_r, "time_r", "Rot", "Time rotation", kColumns[2], 2220, kEditorWidth, kLabelHeight},
    {&toolbar::date_r, "date_r", "Rot", "Date rotation", kColumns[3], 2220, kEditorWidth, kLabelHeight},
    {&toolbar::frame_r, "frame_r", "Rot", "Frame # rotation", kColumns[4], 2220, kEditorWidth, kLabelHeight},
    // The leading blanks push the word down in the tall label.
    {&toolbar::draw_p, "draw_p", "              Pos", "Image position", kColumns[5], 1500, kEditorWidth, 930},
    {&toolbar::pip_s, "pip_s", "       Size", "Picture in picture size", kColumns[6], 1500, kEditorWidth, 450},
    {&toolbar::pip_p, "pip_p", "Pos", "Picture in picture position", kColumns[6], 1980, kEditorWidth, 450},
};

// A mid grey: the pages' black, white, yellow and cyan texts all read on it.
constexpr tk::Colorref kPageColor = 0x00999999;

// Beyond the palette's 3000-twip width: never seen.
constexpr double kOutOfSight = 3600;

// Holders need only a field and a name, because create_holders gives all of them the same
// out-of-sight place.
struct HolderSpec {
    tk::PictureBox* toolbar::*member;
    const char* name;
};

// There are six picture holders, created hidden and never shown.
const HolderSpec kHolders[] = {
    {&toolbar::th1, "th1"},           {&toolbar::th2, "th2"},       {&toolbar::pauseylo, "pauseylo"},
    {&toolbar::pausenor, "pausenor"}, {&toolbar::sndon, "sndon"},   {&toolbar::sndoff, "sndoff"},
};

}  // namespace

// The common dialog is built on the owner's dialog services, so its dialogs go through the same
// services as the owner's.
toolbar::toolbar(velmira& owner)
    : vm(owner),
      form(std::make_unique<tk::Form>("toolbar", "Velmira PRO Controls")),
      chooser(std::make_unique<tk::CommonDialog>("chooser", owner.services.dialogs)) {
    // A fixed tool border with no control box leaves the palette without the title-bar buttons of
    // a normal window.
    form->set_form_border(tk::FormBorder::fixed_tool);
    form->set_control_box(false);
    // The form is given its design height of 6645 twips, which is tall enough for the tab strip
    // placed at 3240 with a height of 3375.
    form->move(0, 0, kWidth, kDesignHeight);
    create_buttons();
    create_editors();
    create_text_and_tip();
    create_holders();
    create_pages();
    // Wiring runs only after every create_ step, so each field is already set by the time handlers
    // and tips are attached.
    wire_tips();
    wire_buttons();
    wire_editors();
}

toolbar::~toolbar() = default;

// Each command looks up its button through c.button, so the tip loop has to follow the creation
// loop. A command whose button is missing from kButtons would still be null there.
void toolbar::create_buttons() {
    for (const ButtonPlace& b : kButtons) {
        auto* button = new tk::PictureBox(form.get(), b.name);
        button->set_border_style(0);
        button->move(b.left, b.top, b.width, b.height);
        this->*b.member = button;
    }
    for (const Command& c : commands())
        (this->*c.button)->tag = QString::fromUtf8(c.tip);
    Picture27->hide();  // "Stop" shows only while a run is active

    // The index i also picks the column, so kSwitches may hold at most the seven entries that
    // kColumns has. An eighth would read past the end of kColumns.
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        const SwitchSpec& s = kSwitches[i];
        auto* button = new tk::PictureBox(form.get(), s.name);
        button->set_border_style(0);  // every stamp off at start
        button->move(kColumns[i], kSwitchTop, kButtonWidth, kButtonHeight);
        button->tag = QString::fromUtf8(s.tip);
        // The lambda keeps its own copy of the member-function pointer together with this; the
        // button belongs to the form, which the toolbar owns.
        const auto toggle = s.toggle;
        button->on_click = [this, toggle] { (this->*toggle)(); };
        this->*s.member = button;
        tipped_.push_back(button);
    }
}

// Creates the colour swatches, the Font/Pos/Rot labels and the two hidden editor boxes for
// rotation and size. All of them start hidden, and each swatch and label joins tipped_.
void toolbar::create_editors() {
    for (const SwatchSpec& s : kSwatches) {
        auto* swatch = new tk::PictureBox(form.get(), s.name);
        swatch->move(s.left, kSwatchTop, kEditorWidth, kSwatchHeight);
        swatch->set_back_color(s.color);
        swatch->tag = QString::fromUtf8(s.tip);
        swatch->hide();
        this->*s.member = swatch;
        tipped_.push_back(swatch);
    }
    // The 6.75-point Arial is shared by every editor label and by the degree sign.
    tk::FontSpec small_arial;
    small_arial.name = QStringLiteral("Arial");
    small_arial.size = 6.75;
    for (const EditorLabelSpec& s : kEditorLabels) {
        auto* label = new tk::Label(form.get(), s.name, QString::fromUtf8(s.caption));
        label->move(s.left, s.top, s.width, s.height);
        label->set_border_style(1);
        label->set_alignment(tk::Label::kCenter);
        label->set_font(small_arial);
        label->set_fore_color(kEditorText);
        label->tag = QString::fromUtf8(s.tip);
        label->hide();
        this->*s.member = label;
        tipped_.push_back(label);
    }

    // The rotation and size boxes open over the text box; until then they wait out of sight.
    const auto editor_box = [this](const char* name, const char* caption, double caption_left,
                                   tk::Label::Align align, tk::Slider*& slider, const char* slider_name, int max,
                                   tk::Label*& value, const char* value_name, tk::PictureBox*& ok,
                                   const char* ok_name) {
        // The box starts at x 3600, beyond the 3000-twip palette, and hidden. Its children are
        // placed in the box's own coordinates. The reference parameters write the new slider,
        // value label and OK button straight into the toolbar's fields.
        auto* box = new tk::PictureBox(form.get(), name);
        box->move(kOutOfSight, 2520, 2475, 330);
        box->hide();
        auto* heading = new tk::Label(box, QStringLiteral("%1_caption").arg(QLatin1String(name)),
                                      QString::fromUtf8(caption));
        heading->move(caption_left, 60, 675, 195);
        heading->set_alignment(align);
        // The last number passed in is the caller's max: 360 for rotation and 9 for size.
        slider = new tk::Slider(box, slider_name, 1, max, 1);
        slider->move(720, 60, 735, 195);
        value = new tk::Label(box, value_name, QStringLiteral("1"));
        value->move(1590, 60, 195, 195);
        value->set_auto_size(true);  // three-digit angles
        value->set_alignment(tk::Label::kCenter);
        value->set_fore_color(0x0000FF00);
        ok = new tk::PictureBox(box, ok_name);
        ok->move(2100, 8, 255, 255);
        return box;
    };
    // Only this box gets the degree sign, which is added after the call.
    rotatebox = editor_box("rotatebox", "Rotation", 60, tk::Label::kLeft, Slider4, "Slider4", 360, rotdegs,
                           "rotdegs", rot_ok, "rot_ok");
    // A small raised "o" as degree sign. Three digits in the value's font run past the sign's design place
    // (1800), so the sign stands just clear of the widest angle instead of over its last digit.
    auto* degree = new tk::Label(rotatebox, "rotdegs_sign", QStringLiteral("o"));
    // horizontalAdvance measures the widest value, "360", in pixels in the value label's own font.
    const int widest_angle = QFontMetrics(rotdegs->font().to_qfont()).horizontalAdvance(QStringLiteral("360"));
    // The sign is placed at whichever is larger: the design place 1800, or the value label's left
    // (1590) plus the width of "360" and one more pixel, both converted to twips. When the three
    // digits end before 1800, the sign stays at 1800.
    degree->move(std::max(1800.0, rotdegs->left() + tk::to_twips_x(widest_angle + 1)), 0, 120, 195);
    degree->set_font(small_arial);
    // The size box centres its caption from x 0, where the rotation box left-aligns its caption
    // from 60.
    sizebox = editor_box("sizebox", "Size", 0, tk::Label::kCenter, Slider6, "Slider6", 9, sizenum, "sizenum",
                         size_ok, "size_ok");
    Slider4->set_steps(1, 30, 60);
    Slider6->set_steps(1, 1, 2);
}

// Creates Picture6 at the left of the row at 2520, the stamp text box beside it, and the yellow
// tip line below them.
void toolbar::create_text_and_tip() {
    Picture6 = new tk::PictureBox(form.get(), "Picture6");
    Picture6->set_border_style(0);
    Picture6->move(60, 2520, kButtonWidth, kButtonHeight);

    // The text box starts disabled, with the tag that holds its tip text.
    s_txt = new tk::TextBox(form.get(), "s_txt", true);
    s_txt->move(480, 2520, 2475, 360);
    s_txt->set_back_color(0x00C0C0C0);
    s_txt->set_enabled(false);
    s_txt->tag = QStringLiteral("Enter your text");
    tipped_.push_back(s_txt);

    // The tip line starts at 2940, which is 60 below the text box's bottom at 2520 + 360 = 2880,
    // and spans 60 to 2955.
    tip = new tk::Label(form.get(), "tip");
    tip->move(60, 2940, 2895, 255);
    tip->set_border_style(1);
    tip->set_alignment(tk::Label::kCenter);
    tip->set_back_color(0x0000FFFF);
    // It is made opaque so the yellow back colour actually shows behind the tip text.
    tip->set_transparent(false);
}

// Holders are parked out of sight at x 3600 and hidden, so only their pictures get used.
void toolbar::create_holders() {
    for (const HolderSpec& h : kHolders) {
        auto* holder = new tk::PictureBox(form.get(), h.name);
        holder->set_border_style(0);
        holder->move(kOutOfSight, 60, kButtonWidth, kButtonHeight);
        holder->hide();
        this->*h.member = holder;
    }
    th1->tag = QStringLiteral("1");
}

// Creates the five-tab strip, its tab tips and Click handler, and the five page boxes tt(0) to
// tt(4). The page boxes are made before the create_*_page calls, so those calls can fill them.
void toolbar::create_pages() {
    tabstrip = new tk::TabStrip(form.get(), "tabstrip", {"Frequency", "Autopilot", "Images", "Image Mode", "Prismel"});
    tabstrip->move(60, 3240, 2895, 3375);
    tk::FontSpec tab_font;
    tab_font.name = QStringLiteral("Arial");
    tab_font.size = 6.75;
    tabstrip->set_font(tab_font);
    const char* tab_tips[] = {"Image update frequency", "Auto on/off settings", "Stamping pictures",
                              "Stamping methods", "Imaging statistics"};
    // Tabs are numbered from 1, so tab i takes tab_tips[i - 1]. The five tips match the five
    // captions, and an extra tab would read past the array.
    for (int i = 1; i <= tabstrip->tab_count(); ++i)
        tabstrip->set_tab_tip(i, QString::fromUtf8(tab_tips[i - 1]));
    tabstrip->on_click = [this] { tabstrip_Click(); };
    // All pages share one size and grey back colour; which one shows is decided by bringing it to
    // the front.
    for (std::size_t i = 0; i < tt.size(); ++i) {
        tt[i] = new tk::PictureBox(form.get(), QStringLiteral("tt(%1)").arg(i));
        tt[i]->set_border_style(0);
        tt[i]->set_back_color(kPageColor);
        tt[i]->move(0, 0, 2715, 2655);
    }
    create_frequency_page();
    create_autopilot_page();
    create_images_page();
    create_image_mode_page();
    create_statistics_page();
}

// selected() is 1-based, so tab 1 brings tt[0] forward. A selection of 0 becomes a huge index, and
// at() then throws std::out_of_range instead of reading outside the array.
void toolbar::tabstrip_Click() { tt.at(std::size_t(tabstrip->selected() - 1))->zorder_front(); }

}  // namespace vp

// The palette's five tab pages: update interval, autopilot, stamp pictures, stamp drawing mode and the
// imaging statistics. Positions are twips on the page.
#include "toolbar.h"

#include "platform/gdi/gdi.h"

namespace vp {

namespace {

// The colours follow the Windows COLORREF layout 0x00BBGGRR, so red sits in the low byte and
// yellow is 0x0000FFFF.
constexpr tk::Colorref kBlack = 0x00000000, kWhite = 0x00FFFFFF, kYellow = 0x0000FFFF, kRed = 0x000000FF,
                       kCyan = 0x00FFFF00, kPurple = 0x00800080;

// Only name, size and boldness are set; every other FontSpec field keeps its default.
tk::FontSpec font(const char* name, double size, bool bold) {
    tk::FontSpec f;
    f.name = QString::fromUtf8(name);
    f.size = size;
    f.bold = bold;
    return f;
}

// A caption-only label; its name is only for finding it.
tk::Label* text(tk::Control* page, const QString& name, const QString& caption, double left, double top,
                double width, double height, tk::Colorref color, const tk::FontSpec& f,
                tk::Label::Align align = tk::Label::kLeft) {
    // The label is created with the page as its parent and returned, so callers can keep the
    // labels they update later.
    auto* label = new tk::Label(page, name, caption);
    label->move(left, top, width, height);
    label->set_font(f);
    label->set_fore_color(color);
    label->set_alignment(align);
    return label;
}

// Each row describes one interval slider running from 0 to max, plus its value label and its unit
// label. The member pointers say which toolbar fields receive the created controls.
struct IntervalSlider {
    tk::Slider* toolbar::*slider;
    const char* slider_name;
    int max, start;
    double top;
    tk::Label* toolbar::*value;
    const char* value_name;
    const char* value_text;
    double value_top;
    const char* unit;
    double unit_left, unit_top;
};

// The rows are 420 twips apart. The seconds slider starts at 5, which matches its "05" caption;
// hours run to 99 and minutes and seconds to 59.
const IntervalSlider kIntervalSliders[] = {
    {&toolbar::Slider3, "Slider3", 99, 0, 1005, &toolbar::updh, "updh", "00", 960, "hours", 540, 975},
    {&toolbar::Slider2, "Slider2", 59, 0, 1425, &toolbar::updm, "updm", "00", 1380, "minutes", 480, 1395},
    {&toolbar::slider1, "slider1", 59, 5, 1845, &toolbar::updf, "updf", "05", 1800, "seconds", 480, 1815},
};

// These labels show the autopilot's hour and minute values. Each caption matches the start value
// of the scroll bar on the same row.
struct TimeLabel {
    tk::Label* toolbar::*label;
    const char* name;
    const char* caption;
    double top;
};
// Hour bars run from 1 to 12 and minute bars from 0 to 59.
struct TimeScroll {
    tk::ScrollBar* toolbar::*bar;
    const char* name;
    int min, max, start;
    double top;
};
// start is the initial check state. Together with the labels and bars, the defaults read as on at
// 9:00 AM and off at 5:00 PM.
struct HalfDay {
    tk::CheckBox* toolbar::*box;
    const char* name;
    const char* caption;
    double top, width;
    int start;
};

// The tops 900/1200 belong to the ON time and 1860/2160 to the OFF time. The same tops place the
// scroll bars and the H:/M: labels.
const TimeLabel kTimeLabels[] = {
    {&toolbar::on_h, "on_h", "9", 900},
    {&toolbar::on_m, "on_m", "0", 1200},
    {&toolbar::off_h, "off_h", "5", 1860},
    {&toolbar::off_m, "off_m", "0", 2160},
};
const TimeScroll kTimeScrolls[] = {
    {&toolbar::VScroll1, "VScroll1", 1, 12, 9, 900},
    {&toolbar::VScroll2, "VScroll2", 0, 59, 0, 1200},
    {&toolbar::VScroll3, "VScroll3", 1, 12, 5, 1860},
    {&toolbar::VScroll4, "VScroll4", 0, 59, 0, 2160},
};
const HalfDay kHalfDays[] = {
    {&toolbar::on_a, "on_a", "AM", 900, 615, 1},
    {&toolbar::on_p, "on_p", "PM", 1260, 615, 0},
    {&toolbar::off_a, "off_a", "AM", 1860, 615, 0},
    {&toolbar::off_p, "off_p", "PM", 2220, 645, 1},
};

// Row and column index kStampRows and kStampColumns after subtracting 1.
struct StampPicture {
    tk::ImageBox* toolbar::*member;
    const char* name;
    int row, column;  // from 1
    const char* tag;
};

// By stamp number (1 to 18); the page's order is the row and column.
const StampPicture kStampPictures[] = {
    {&toolbar::Image1, "Image1", 1, 1, "Mailbox stamp"},
    {&toolbar::picture1, "picture1", 2, 1, ""},
    {&toolbar::picture10, "picture10", 3, 1, ""},
    {&toolbar::Picture3, "Picture3", 5, 2, ""},
    {&toolbar::Picture9, "Picture9", 4, 2, ""},
    {&toolbar::Picture2, "Picture2", 6, 1, ""},
    {&toolbar::Image2, "Image2", 1, 3, "Large color bars"},
    {&toolbar::Image3, "Image3", 3, 3, "Warning stamp"},
    {&toolbar::Image4, "Image4", 2, 2, "Monitoring stamp"},
    {&toolbar::Image5, "Image5", 5, 3, "VP stamp"},
    {&toolbar::Image6, "Image6", 4, 3, "Colorbar stamp"},
    {&toolbar::Image7, "Image7", 6, 3, "Large Velmira PRO stamp"},
    {&toolbar::Picture13, "Picture13", 5, 1, ""},
    {&toolbar::picture16, "picture16", 3, 2, "Security cam stamp"},
    {&toolbar::Picture24, "Picture24", 2, 3, ""},
    {&toolbar::picture25, "picture25", 4, 1, "Card stamp"},
    {&toolbar::Image8, "Image8", 1, 2, "Small color bars"},
    {&toolbar::Image9, "Image9", 6, 2, "User defined stamp"},
};
// Rows are 420 twips apart and columns 810. For example, Picture3 at row 5, column 2 is placed at
// left 1050, top 1800.
constexpr double kStampRows[] = {120, 540, 960, 1380, 1800, 2220};
constexpr double kStampColumns[] = {240, 1050, 1860};
constexpr double kStampWidth = 690, kStampHeight = 375;

// Each option maps one mode button to the raster operation stored in the imaging settings when
// that button is chosen.
struct ModeOption {
    tk::OptionButton* toolbar::*member;
    const char* name;
    const char* caption;
    std::uint32_t rop;
};

// From the top, 300 twips apart.
const ModeOption kModes[] = {
    {&toolbar::im_copy, "im_copy", "Standard", gdi::SRCCOPY},
    {&toolbar::im_and, "im_and", "Overlay", gdi::SRCAND},
    {&toolbar::im_merge2, "im_merge2", "Merge image", gdi::MERGEPAINT},
    {&toolbar::im_invert2, "im_invert2", "Invert image", gdi::NOTSRCCOPY},
    {&toolbar::im_invert, "im_invert", "Negative start", gdi::DSTINVERT},
    {&toolbar::im_white, "im_white", "Fill white", gdi::WHITENESS},
    {&toolbar::im_black, "im_black", "Fill black", gdi::BLACKNESS},
};

}  // namespace

// The first tab page holds the three interval sliders, each with its value label on the left and
// its unit label in the middle.
void toolbar::create_frequency_page() {
    tk::PictureBox* page = tt[0];
    text(page, "Label_every", "Update every", 540, 300, 1935, 360, kYellow, font("MS Sans Serif", 12, true),
         tk::Label::kCenter);
    for (const IntervalSlider& s : kIntervalSliders) {
        // The arguments after the name are the minimum (always 0), the maximum and the start value
        // from the table.
        auto* slider = new tk::Slider(page, s.slider_name, 0, s.max, s.start);
        slider->move(1260, s.top, 1335, 225);
        this->*s.slider = slider;
        this->*s.value = text(page, s.value_name, s.value_text, 180, s.value_top, 375, 285, kBlack,
                              font("Arial", 11.25, true));
        // The unit label is named from the unit, for example "Label_minutes", and is not kept in
        // any field.
        text(page, QStringLiteral("Label_%1").arg(QLatin1String(s.unit)), s.unit, s.unit_left, s.unit_top, 720,
             225, kWhite, tk::FontSpec{});
    }
}

// The second tab page holds the on/off checkbox and the start and stop times, which stay disabled
// until the box is ticked.
void toolbar::create_autopilot_page() {
    tk::PictureBox* page = tt[1];
    const tk::FontSpec bold_small = font("Arial", 7.5, true);
    auto_on = new tk::CheckBox(page, "auto_on");
    auto_on->move(1260, 210, 195, 255);
    auto_on->on_click = [this] { auto_on_Click(); };
    text(page, "Label_on", "ON", 1560, 240, 375, 225, kBlack, tk::FontSpec{});
    text(page, "Label_auto_on", "Auto ON", 240, 1080, 720, 225, kYellow, bold_small);
    text(page, "Label_auto_off", "Auto OFF", 180, 2040, 780, 225, kYellow, bold_small);
    // QString::arg on a double gives "900" and "1860" here, so the labels are named Label_h900 and
    // Label_h1860.
    for (double top : {900.0, 1860.0})
        text(page, QStringLiteral("Label_h%1").arg(top), "H:", 960, top, 180, 225, kPurple, bold_small);
    for (double top : {1200.0, 2160.0})
        text(page, QStringLiteral("Label_m%1").arg(top), "M:", 960, top, 180, 225, kPurple, bold_small);

    // The time labels are opaque white bordered boxes, so their value stands out against the page.
    for (const TimeLabel& t : kTimeLabels) {
        auto* label = new tk::Label(page, t.name, t.caption);
        label->move(1140, t.top, 375, 255);
        label->set_border_style(1);
        label->set_alignment(tk::Label::kCenter);
        label->set_back_color(kWhite);
        label->set_transparent(false);
        this->*t.label = label;
    }
    for (const TimeScroll& t : kTimeScrolls) {
        auto* bar = new tk::ScrollBar(page, t.name, t.min, t.max, t.start, tk::Slider::kVerticalScrollBar);
        bar->move(1500, t.top, 192, 252);
        this->*t.bar = bar;
    }
    // Only the AM box of the ON time and the PM box of the OFF time start ticked.
    for (const HalfDay& h : kHalfDays) {
        auto* box = new tk::CheckBox(page, h.name, h.caption);
        box->move(1800, h.top, h.width, 195);
        box->set_value(h.start);
        this->*h.box = box;
    }
    // Disabled until the autopilot is armed.
    for (tk::Control* c : std::initializer_list<tk::Control*>{on_h, on_m, off_h, off_m, VScroll1, VScroll2, VScroll3,
                                                              VScroll4, on_a, on_p, off_a, off_p})
        c->set_enabled(false);
}

// The i-th table entry is stamp number i + 1 and is stored at stamp_pictures[i].
// stamp_picture_MouseUp and stamp_image_on index that array by number - 1, so the table order must
// stay in stamp-number order.
void toolbar::create_images_page() {
    for (std::size_t i = 0; i < std::size(kStampPictures); ++i) {
        const StampPicture& s = kStampPictures[i];
        auto* picture = new tk::ImageBox(tt[2], s.name);
        picture->move(kStampColumns[s.column - 1], kStampRows[s.row - 1], kStampWidth, kStampHeight);
        picture->set_border_style(1);
        picture->set_stretch(true);
        picture->tag = QString::fromUtf8(s.tag);
        // The pressed look: flat while pressed; the choice itself is made by the picture's own release.
        picture->on_mouse_down = [picture](const tk::MouseEvent&) { picture->set_border_style(0); };
        const int number = int(i) + 1;
        // Only the last entry, stamp 18 (Image9), opens a file chooser on release; every other
        // picture just selects its number.
        if (number == int(std::size(kStampPictures)))
            picture->on_mouse_up = [this](const tk::MouseEvent&) { Image9_MouseUp(); };
        else
            picture->on_mouse_up = [this, number](const tk::MouseEvent&) { stamp_picture_MouseUp(number); };
        this->*s.member = picture;
        stamp_pictures[i] = picture;
    }
}

// The fourth tab page holds the seven mode options. The top is 300 + 300 * i, so the last option
// (i = 6) sits at 2100.
void toolbar::create_image_mode_page() {
    for (std::size_t i = 0; i < std::size(kModes); ++i) {
        auto* option = new tk::OptionButton(tt[3], kModes[i].name, kModes[i].caption);
        option->move(720, 300 + 300 * double(i), 1800, 315);
        this->*kModes[i].member = option;
    }
    // Standard is ticked first, which matches the SRCCOPY default that imgreset restores.
    im_copy->set_value(true);
    // The handlers are attached only after im_copy is set, so that initial setting cannot reach
    // image_mode_Click.
    for (const ModeOption& m : kModes) {
        tk::OptionButton* option = this->*m.member;
        option->on_click = [this, option] { image_mode_Click(option); };
    }
}

// The lookup returns nullptr when rop is not one of the seven table values.
tk::OptionButton* toolbar::image_mode_option(std::uint32_t rop) const {
    for (const ModeOption& m : kModes)
        if (m.rop == rop)
            return this->*m.member;
    return nullptr;
}

// The lookup returns 0 when option is not one of the seven mode buttons.
std::uint32_t toolbar::image_mode_of(const tk::OptionButton* option) const {
    for (const ModeOption& m : kModes)
        if (this->*m.member == option)
            return m.rop;
    return 0;
}

// The fifth tab page shows the statistics. kPageWidth spans the page so the centred lines sit in
// its middle.
void toolbar::create_statistics_page() {
    tk::PictureBox* page = tt[4];
    constexpr double kPageWidth = 2715;
    stats_icon = new tk::PictureBox(page, "stats_icon");
    stats_icon->set_border_style(0);
    stats_icon->move(120, 120, 480, 480);
    text(page, "Label_stats", "Imaging Statistics", 720, 240, 1935, 300, kBlack, font("Arial", 11.25, true));
    text(page, "Label_last", "Last image handled by Prismel", 0, 720, kPageWidth, 225, kBlack, tk::FontSpec{},
         tk::Label::kCenter);
    text(page, "Label_contained", "contained ", 0, 1020, 1140, 225, kBlack, tk::FontSpec{}, tk::Label::kRight);
    // k_singletons and qz_syscolors are created the same way. Their placeholder captions stay
    // until other code fills in real counts.
    k_colors = text(page, "k_colors", "0000", 1140, 1020, 480, 225, kWhite, tk::FontSpec{}, tk::Label::kCenter);
    text(page, "Label_colors", "colors.", 1620, 1020, 720, 225, kBlack, tk::FontSpec{});
    const tk::FontSpec big = font("Arial", 14.25, true);
    text(page, "Label_dash1", "-", 600, 1320, 300, 390, kRed, big, tk::Label::kCenter);
    // The count sits between two red dashes at the same height, centred in its own 915-twip box.
    k_singletons = text(page, "k_singletons", "0000", 900, 1320, 915, 390, kRed, big, tk::Label::kCenter);
    text(page, "Label_dash2", "-", 1815, 1320, 300, 390, kRed, big, tk::Label::kCenter);
    text(page, "Label_filtered", "Pixels were filtered", 0, 1740, kPageWidth, 255, kBlack, font("Arial", 9, true),
         tk::Label::kCenter);
    text(page, "Label_mode", "The current video mode has", 0, 2100, kPageWidth, 225, kBlack, tk::FontSpec{},
         tk::Label::kCenter);
    qz_syscolors = text(page, "qz_syscolors", "0000000", 240, 2340, 900, 225, kCyan, tk::FontSpec{},
                        tk::Label::kRight);
    text(page, "Label_assigned", "assigned colors.", 1200, 2340, 1275, 225, kBlack, tk::FontSpec{});
}

}  // namespace vp

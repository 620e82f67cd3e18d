/*
 * Builds the palette window from two tables and a few fixed controls. Each table row carries a
 * pointer to a toolbar member, so one pass of a loop creates a control and stores it in that
 * field. The colour swatches sit directly on the form in one row, each with its starting colour.
 * Five tab pages are created at the form's origin. The three sliders go on the first page, the
 * autopilot check box on the second and the colour count label on the fifth.
 */
#include "toolbar.h"

namespace vp {

namespace {

struct SwatchSpec {
    tk::PictureBox* toolbar::*member;
    const char* name;
    double left;
    std::uint32_t color;
};

// Stamp colour swatches: column, start colour (0x00BBGGRR).
const SwatchSpec kSwatches[] = {
    {&toolbar::txt_c, "txt_c", 60, 0x0000FFFF},
    {&toolbar::both_c, "both_c", 480, 0x0000FF00},
    {&toolbar::time_c, "time_c", 900, 0x0000FF00},
    {&toolbar::date_c, "date_c", 1320, 0x000000FF},
    {&toolbar::frame_c, "frame_c", 1740, 0x00FF00FF},
};
constexpr double kSwatchTop = 1500, kSwatchWidth = 375, kSwatchHeight = 195;

struct SliderSpec {
    tk::Slider* toolbar::*member;
    const char* name;
    int max;
    int design;
    double top;
};

// Slider3 ranges from 0 to 99, Slider2 and slider1 from 0 to 59.
const SliderSpec kSliders[] = {
    {&toolbar::Slider3, "Slider3", 99, 0, 600},
    {&toolbar::Slider2, "Slider2", 59, 0, 1200},
    {&toolbar::slider1, "slider1", 59, 5, 1800},
};

}  // namespace

toolbar::toolbar() : form(std::make_unique<tk::Form>("toolbar", "Velmira PRO Controls")) {
    form->set_form_border(tk::FormBorder::fixed_tool);
    form->move(0, 0, kWidth, kDesignHeight);

    for (const SwatchSpec& s : kSwatches) {
        auto* swatch = new tk::PictureBox(form.get(), s.name);
        swatch->move(s.left, kSwatchTop, kSwatchWidth, kSwatchHeight);
        swatch->set_back_color(s.color);
        this->*s.member = swatch;
    }

    tabstrip = new tk::TabStrip(form.get(), "tabstrip", {"Frequency", "Autopilot", "Images", "Image Mode", "Prismel"});
    tabstrip->move(60, 3240, 2895, 3375);
    // One page per tab name, named tt(0) to tt(4).
    for (std::size_t i = 0; i < tt.size(); ++i) {
        tt[i] = new tk::PictureBox(form.get(), QStringLiteral("tt(%1)").arg(i));
        tt[i]->set_border_style(0);
        tt[i]->move(0, 0, 2715, 2655);
    }
    for (const SliderSpec& s : kSliders) {
        auto* slider = new tk::Slider(tt[0], s.name, 0, s.max, s.design);
        slider->move(120, s.top, 2400, 400);
        this->*s.member = slider;
    }
    auto_on = new tk::CheckBox(tt[1], "auto_on", "ON");
    auto_on->move(120, 120, 900, 255);
    qz_syscolors = new tk::Label(tt[4], "qz_syscolors", "0000000");
    qz_syscolors->move(120, 1800, 1200, 255);
    qz_syscolors->set_fore_color(0x00FFFF00);
}

}  // namespace vp

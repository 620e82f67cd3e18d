// The control palette window: for now only the controls that the main window's start-up touches.
#pragma once

#include <array>
#include <memory>

#include "common_controls.h"
#include "control.h"
#include "form.h"
#include "picture_box.h"

namespace vp {

class toolbar {
public:
    toolbar();

    static constexpr double kWidth = 3000;
    static constexpr double kDesignHeight = 6645;

    std::unique_ptr<tk::Form> form;
    tk::TabStrip* tabstrip = nullptr;
    std::array<tk::PictureBox*, 5> tt{};  // the tab strip's pages
    tk::CheckBox* auto_on = nullptr;
    tk::Label* qz_syscolors = nullptr;
    tk::Slider* slider1 = nullptr;  // seconds
    tk::Slider* Slider2 = nullptr;  // minutes
    tk::Slider* Slider3 = nullptr;  // hours
    // Colour swatches of the text stamps.
    tk::PictureBox *time_c = nullptr, *date_c = nullptr, *both_c = nullptr, *txt_c = nullptr, *frame_c = nullptr;
};

}  // namespace vp

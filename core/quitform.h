// The goodbye window of the shutdown: grows its version text and plays the farewell sound.
#pragma once

#include <memory>

#include "form.h"
#include "picture_box.h"

namespace vp {

class velmira;

class quitform {
public:
    explicit quitform(velmira& owner);
    ~quitform();

    velmira& vm;

    // The load event: placed on the main window, topmost, the text grown, the farewell played to its end.
    void Form_Load();

    static constexpr double kWidth = 4890, kHeight = 3285;
    static constexpr int kFirstSize = 1, kLastSize = 48, kSizeStep = 4;

    std::unique_ptr<tk::Form> form;
    tk::ImageBox* background = nullptr;
    tk::ImageBox* icon = nullptr;
    tk::Label* betaver = nullptr;
};

}  // namespace vp

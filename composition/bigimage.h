// The full-screen view: the composed picture stretched over the whole screen until Esc.
#pragma once

#include <memory>

#include "form.h"
#include "picture_box.h"

namespace vp {

class velmira;

class bigimage {
public:
    explicit bigimage(velmira& owner);
    ~bigimage();

    velmira& vm;

    // Esc (27) closes the view; the window's and the picture's key handler.
    void Form_KeyPress(int& KeyAscii);

    std::unique_ptr<tk::Form> form;
    tk::PictureBox* bigimg = nullptr;
};

}  // namespace vp

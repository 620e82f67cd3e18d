// The about box: the program's name and version, and a Credits button that scrolls the acknowledgements
// until Esc.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "form.h"
#include "picture_box.h"
#include "shape.h"

namespace vp {

class velmira;

class ab_vlpro {
public:
    explicit ab_vlpro(velmira& owner);
    ~ab_vlpro();

    velmira& vm;

    // Centres the box on the main window, shows it and puts the focus on OK.
    void Form_Load();
    void Command1_Click();  // Credits: the scroll, until the panel is hidden
    void Command2_Click();  // OK
    void Form_KeyPress(int& KeyAscii);
    void creds_KeyPress(int& KeyAscii);
    void Form_Unload();
    // The pause between two steps of the scroll.
    std::function<void()> credits_pause;

    static constexpr double kWidth = 5760, kHeight = 2910;
    static constexpr double kCredsWidth = 5835, kCredsHeight = 11055;
    static constexpr double kCredsStep = 10;

    std::unique_ptr<tk::Form> form;
    tk::PictureBox* Picture3 = nullptr;
    tk::Label* title = nullptr;
    tk::ImageBox* icon = nullptr;
    std::array<tk::ImageBox*, 4> tiles{};
    tk::Shape* red_line = nullptr;
    tk::CommandButton *Command1 = nullptr, *Command2 = nullptr;
    tk::PictureBox* creds = nullptr;

private:
    void create_credits();
};

}  // namespace vp

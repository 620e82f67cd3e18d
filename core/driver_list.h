// The capture driver list window: a small modal list of the installed capture drivers.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "common_controls.h"
#include "control.h"
#include "form.h"
#include "picture_box.h"

namespace vp {

struct capture_state;

class vc_driver {
public:
    explicit vc_driver(capture_state& capture);
    ~vc_driver();

    static constexpr double kWidth = 4890, kHeight = 3375;

    std::unique_ptr<tk::Form> form;
    tk::Label* heading = nullptr;
    tk::Label* prompt = nullptr;
    tk::ImageBox *Image1 = nullptr, *Image2 = nullptr;
    tk::ListBox* driver = nullptr;
    tk::CommandButton* Command1 = nullptr;
    // The driver index behind each list entry, so a gap in the driver numbers never picks the wrong device.
    std::vector<int> indices;

    void driver_Click();
    void driver_DblClick();
    void driver_KeyPress(int& key_ascii);
    void Command1_Click();

    // Shows the window modally and returns once it is hidden again.
    void show_modal();
    // Runs each time the window has been shown (its Activate event).
    std::function<void()> on_shown;

private:
    capture_state& capture_;
    std::unique_ptr<QObject> key_filter_;
};

}  // namespace vp

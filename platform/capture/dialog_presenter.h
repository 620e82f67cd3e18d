// The driver dialogs, behind a small interface so that tests can answer them: the real presenter shows
// modal Qt dialogs, the scripted one answers from a queue and records what it was offered.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace capture {

// One adjustable control of a camera (brightness, contrast ...).
struct DeviceControl {
    unsigned id = 0;
    std::string name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int default_value = 0;
    int value = 0;
};

class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;

    // A modal list; the chosen index, or -1 when the user cancelled.
    virtual int choose(QWidget* parent, const std::string& title, const std::vector<std::string>& options,
                       int current) = 0;

    // A modal editor of the controls' values (changed in place); false when the user cancelled.
    virtual bool edit_controls(QWidget* parent, const std::string& title, std::vector<DeviceControl>& controls) = 0;
};

// Modal Qt dialogs; needs a QApplication.
std::unique_ptr<DialogPresenter> make_qt_dialog_presenter();

// Answers from a script, in order; with the script used up every dialog is cancelled.
class ScriptedPresenter : public DialogPresenter {
public:
    struct Offer {
        std::string title;
        std::vector<std::string> options;
        int current = -1;
    };

    void answer_choice(int index) { choices_.push_back(index); }
    void answer_controls(std::vector<DeviceControl> values) { control_answers_.push_back(std::move(values)); }

    const std::vector<Offer>& offers() const { return offers_; }

    int choose(QWidget*, const std::string& title, const std::vector<std::string>& options, int current) override {
        offers_.push_back({title, options, current});
        if (choices_.empty()) return -1;
        const int answer = choices_.front();
        choices_.pop_front();
        return answer;
    }

    bool edit_controls(QWidget*, const std::string& title, std::vector<DeviceControl>& controls) override {
        Offer offer{title, {}, -1};
        for (const auto& control : controls) offer.options.push_back(control.name);
        offers_.push_back(std::move(offer));
        if (control_answers_.empty()) return false;
        controls = std::move(control_answers_.front());
        control_answers_.pop_front();
        return true;
    }

private:
    std::deque<int> choices_;
    std::deque<std::vector<DeviceControl>> control_answers_;
    std::vector<Offer> offers_;
};

}  // namespace capture

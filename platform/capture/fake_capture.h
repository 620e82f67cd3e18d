// A capture system for the program's tests: a configurable driver list and device, scripted failures, and
// a record of every message sent.
#pragma once

#include "platform/capture/capture.h"

#include <map>
#include <string>
#include <vector>

namespace capture {

struct FakeCaptureConfig {
    std::vector<std::string> drivers{"Fake Camera"};  // empty: no device at all
    int width = 320;
    int height = 240;
    bool refuse_connect = false;
    bool fail_window_creation = false;
    // Sizes the Format dialog offers; the dialog answers with `format_answer` (an index; -1 cancels).
    std::vector<std::pair<int, int>> format_sizes{{160, 120}, {320, 240}, {640, 480}};
    int format_answer = -1;
};

struct SentMessage {
    Hwnd window = 0;
    unsigned message = 0;
    std::intptr_t wparam = 0;
    bool operator==(const SentMessage&) const = default;
};

class FakeCaptureSystem : public CaptureSystem {
public:
    explicit FakeCaptureSystem(Clipboard& clipboard, FakeCaptureConfig config = {});

    FakeCaptureConfig& config() { return config_; }
    void fail_grabs(bool always) { fail_always_ = always; }
    void fail_next_grabs(int count) { fail_next_ = count; }
    // The device goes away: every grab fails until a connect succeeds again.
    void disappear() { gone_ = true; }

    const std::vector<SentMessage>& messages() const { return messages_; }
    void clear_messages() { messages_.clear(); }
    int frames_grabbed() const { return frames_grabbed_; }
    bool is_connected(Hwnd window) const;

    bool capGetDriverDescription(int index, std::string* name, std::string* version) override;
    Hwnd capCreateCaptureWindow(const std::string& name, std::uint32_t style, int x, int y, int width, int height,
                                QWidget* parent, int id) override;
    std::intptr_t SendMessage(Hwnd window, unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;
    std::int32_t GetWindowLong(Hwnd window, int index) override;
    std::int32_t SetWindowLong(Hwnd window, int index, std::int32_t value) override;

private:
    struct Window {
        std::uint32_t style = 0;
        bool connected = false;
        QImage grabbed;
    };

    std::intptr_t grab(Window& window);
    QImage synthetic_frame() const;

    Clipboard& clipboard_;
    FakeCaptureConfig config_;
    std::map<Hwnd, Window> windows_;
    std::vector<SentMessage> messages_;
    Hwnd next_handle_ = 1;
    bool fail_always_ = false;
    int fail_next_ = 0;
    bool gone_ = false;
    int frames_grabbed_ = 0;
};

}  // namespace capture

// The one program-wide record shared by the main window, the palette, the small windows and the profiles.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "platform/gdi/gdi.h"

struct _MakeGIF;  // the GIF server's interface (gifserver/makegif_interface.h)

namespace tk {
class PictureBox;
}

namespace vp {

// The picture stamp's raster operations are the display layer's own codes.
using image_mode = gdi::Rop;
using enum gdi::Rop;

enum class transfer_mode { inter_a, inter_b, intranet };
enum class image_fx { fx_normal, fx_hflip, fx_vflip, fx_rotate };
enum pick_target : int {
    pick_none = 0, pick_time = 1, pick_date = 2, pick_both = 3, pick_text = 4, pick_draw = 5, pick_frame = 6,
    pick_pip = 7,
};
enum status_panel : int {
    panel_autopilot = 1, panel_text = 2, panel_video = 3, panel_conversion = 4, panel_zoom = 5,
};

struct run_state {
    bool running = false;
    bool make_gif = false;
    bool xfer_busy = false;
    bool cancel_publish = false;
    std::int16_t next_slot = 0;
    // `paused` lives in the Tag of the palette's pause button.
};

struct schedule_settings {
    std::int32_t update_interval = 0;  // seconds; 0 means no wait
    bool auto_armed = false;
};

struct capture_state {
    std::int32_t hCapWnd = 0;
    bool connected = false;
    std::int16_t driver_index = 0;
    QString driver_name;
    std::int16_t chosen_driver = 0;
    bool frozen = false;
    bool opening = false;
    bool full_screen = false;
    std::int16_t zoom = 0;
    // The MakeGIF object: created by the first GIF step, released when the record ends.
    std::shared_ptr<_MakeGIF> gif_maker;
    tk::PictureBox* stamp_target = nullptr;
    // Counts connects and driver dialogs: each may restart the device, which drops a frame grabbed before it.
    std::uint32_t restarts = 0;
};

struct audio_state {
    bool sfx_on = false;
    std::int32_t vol_left = 0;
    std::int32_t vol_right = 0;
};

struct app_state {
    QString app_path;           // program folder, ending in "/"
    double uptime = 0;          // seconds since start, a tenth per tick
    std::int64_t uptime_ticks = 0;
    std::int32_t err_count = 0; // 32-bit: a long run may log more than 32767 errors
    std::int32_t screen_colors = 0;
    std::int32_t vload_count = 0;
    std::int32_t vload_sum = 0;
};

// On/off of a text stamp lives in the border style of its palette button.
struct stamp_settings {
    std::int16_t x = 0, y = 0;  // pixels of the frame
    std::int16_t rotation = 0;  // degrees; below 1 unrotated
    QString font_name, font_size, font_bold, font_italic;
    std::uint32_t color = 0;    // 0x00BBGGRR, equal to the palette swatch's back colour
};

struct draw_settings {
    bool on = false;
    std::int16_t pic = 0;            // 1 to 18
    std::uint32_t rop = 0;           // an image_mode
    std::int32_t x = 0, y = 0;       // twips: 32-bit, a frame wider than 2184 pixels overflows 16 bits
};

struct pip_settings {
    std::int16_t x = 0, y = 0;  // pixels
    std::int16_t size = 0;      // tenths of the frame, 1 to 9
};

struct imaging_settings {
    stamp_settings time_stamp, date_stamp, both_stamp, text_stamp, frame_stamp;
    std::int32_t frame_count = 0;
    draw_settings draw;
    pip_settings pip;
    image_fx fx = image_fx::fx_normal;
    std::int16_t fx_degrees = 1;
};

struct transfer_settings {
    transfer_mode mode = transfer_mode::inter_a;
    QString hostaddr, destpath, username, password;
};

struct shared_state {
    run_state run;
    schedule_settings schedule;
    capture_state capture;
    audio_state audio;
    app_state app;
    int pick_mode = pick_none;
    imaging_settings imaging;
    transfer_settings transfer;
};

}  // namespace vp

// The start splash: grows onto the screen, reports the system, merges the engine's logo and wipes in the
// title while the greeting plays, holds about four seconds, then loads the main window.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "form.h"
#include "picture_box.h"
#include "services.h"
#include "shape.h"

namespace vp {

class about {
public:
    // `program_folder` ends in "/": the splash runs before the main window sets app_path.
    about(tk::Services& services, QString program_folder);
    ~about();

    tk::Services& services;
    QString program_folder;

    // The load event: the splash sequence, then `load_main_window` (which, for the program, never returns).
    void Form_Load();
    // Everything up to and including the hold.
    void run_splash();
    std::function<void()> load_main_window;

    // The texts of the information strip.
    QString WindowsVersion() const;
    std::int32_t DeviceColors(gdi::Handle hdc) const;
    // Pumps window events until `secs` seconds have passed (every wait of the splash goes through it).
    std::function<void(double secs)> pause;
    // The system's version number (major in the low byte, minor in the next); tests give their own.
    std::function<std::uint32_t()> version_query;

    // Measured by the splash; the main window's record takes it over.
    std::int32_t screen_colors = 0;

    // The splash's background picture, which the main panel takes over.
    const QImage& picture() const { return surface->picture(); }

    static constexpr double kWidth = 6180, kHeight = 4995;

    std::unique_ptr<tk::Form> form;
    tk::PictureBox* surface = nullptr;  // covers the window: the background and what is merged onto it
    tk::Label *Label1 = nullptr, *verbox = nullptr, *vidbox = nullptr, *colorbox = nullptr;
    tk::Shape *strip = nullptr, *strip_line = nullptr;
    tk::PictureBox *prismel = nullptr, *startsplash = nullptr;

private:
    void grow();
    void merge_logo();
    void wipe_in_title();
    void hold();
};

// Colours of a display: planes times 2 to the bits per pixel; a count beyond the 32-bit signed range (32 bits
// per pixel) is shown as the largest count that fits.
std::int32_t device_colors_of(int planes, int bits_per_pixel);

}  // namespace vp

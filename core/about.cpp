/*
 * Shows the start-up splash: the constructor builds a borderless form with a background picture, a
 * title label, a coloured strip with three info labels, and two picture sources kept below the
 * visible area. Form_Load runs the whole splash before it calls load_main_window, when that is
 * set. The splash centres the form, fills the labels from the version, screen size and colour
 * depth, grows the window, merges the logo and wipes in the title from the two sources, starts the
 * greeting sound and holds. The pause and the version query are function members, so their
 * behaviour can be swapped.
 */
#include "about.h"

#include <cmath>

#include "clock.h"
#include "gdi/gdi.h"
#include "pump.h"
#include "sound.h"
#include "system_info.h"
#include "twips.h"

namespace vp {

namespace {

// The steps run 1, 6, ..., 96: (96 - 1) / 5 + 1 = 20.
constexpr int kStepFirst = 1, kStepLast = 96, kStepBy = 5;  // 20 steps of the grow and the wipe
// The pauses and the hold are in seconds.
constexpr double kGrowPause = 0.0005, kWipePause = 0.0035, kHoldSeconds = 4;
// These offsets are in pixels, because the surface uses pixel scale mode.
constexpr int kLogoX = 102, kLogoY = 127, kTitleX = 80, kTitleY = 10;
constexpr tk::Colorref kStripColor = 0x00C0C000, kYellow = 0x0000FFFF, kWhite = 0x00FFFFFF;
constexpr double kStripLeft = 60, kStripTop = 4620, kStripWidth = 6075, kStripHeight = 315;
constexpr double kLineLeft = 90, kLineRight = 6090, kLineY = 4560, kLineWidth = 3;
// This is compared with the number parsed from WindowsVersion's text; "4.00" parses to 4.0.
constexpr double kWindows95 = 4;

QImage load_picture(const QString& path) {
    QImage img(path);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Computes planes shifted left by bits per pixel, capped at INT32_MAX. For example, 1 plane at 8
// bits gives 256, and 1 plane at 24 bits gives 16777216. Any count of bits of 31 or more returns
// the cap before shifting, which keeps the shift inside the 64-bit range. Two planes at 30 bits
// give 2^31, which is also capped. A non-positive plane count or negative bits gives 0.
std::int32_t device_colors_of(int planes, int bits_per_pixel) {
    if (planes <= 0 || bits_per_pixel < 0)
        return 0;
    if (bits_per_pixel >= 31)
        return INT32_MAX;
    const std::int64_t colors = std::int64_t(planes) << bits_per_pixel;
    return colors > INT32_MAX ? INT32_MAX : std::int32_t(colors);
}

about::about(tk::Services& s, QString folder)
    : services(s), program_folder(std::move(folder)),
      pause([this](double secs) { tk::wait(*services.clock, secs); }),
      version_query([] { return tk::GetVersion(); }),
      form(std::make_unique<tk::Form>("about")) {
    form->set_form_border(tk::FormBorder::none);
    form->set_in_taskbar(false);
    form->move(0, 0, kWidth, kHeight);
    form->set_mouse_pointer(tk::MousePointer::hourglass);
    // Nothing ends the splash early: the main window follows it in any case.
    form->on_query_unload = [] {};

    surface = new tk::PictureBox(form.get(), "surface");
    surface->set_border_style(1);
    // Pixel scale mode makes the BitBlt offsets and the picture sizes below count in pixels.
    surface->set_scale_mode(tk::ScaleMode::pixels);
    surface->move(0, 0, kWidth, kHeight);
    surface->set_back_color(0);
    surface->set_picture(load_picture(program_folder + QStringLiteral("splash.bmp")));

    Label1 = new tk::Label(surface, "Label1", QStringLiteral("PUBLIC BETA 3"));
    Label1->set_font({QStringLiteral("Arial"), 18, true, true});
    Label1->set_fore_color(kYellow);
    Label1->set_alignment(tk::Label::kCenter);
    Label1->move(0, 1500, kWidth, 600);

    strip_line = new tk::Shape(surface, "Line1");
    strip_line->set_line_style(tk::LineStyle::transparent);
    strip_line->set_fill(tk::ShapeFill::solid);
    strip_line->set_fill_color(kStripColor);
    // The line starts one pixel above kLineY and is 3 pixels high, with both converted to twips.
    strip_line->move(kLineLeft, kLineY - tk::to_twips_y(1), kLineRight - kLineLeft, tk::to_twips_y(kLineWidth));
    strip = new tk::Shape(surface, "Shape1");
    strip->set_line_style(tk::LineStyle::transparent);
    strip->set_fill(tk::ShapeFill::solid);
    strip->set_fill_color(kStripColor);
    strip->move(kStripLeft, kStripTop, kStripWidth, kStripHeight);

    const tk::FontSpec strip_font{QStringLiteral("Arial"), 6.75, false, false};
    const auto strip_label = [&](const char* name, const char* caption, tk::Label::Align align) {
        auto* label = new tk::Label(surface, name, QString::fromLatin1(caption));
        label->set_font(strip_font);
        label->set_fore_color(kWhite);
        label->set_alignment(align);
        label->move(kStripLeft + 60, kStripTop + 45, kStripWidth - 120, kStripHeight - 60);
        return label;
    };
    // These captions are replaced in run_splash.
    verbox = strip_label("verbox", "Using Microsoft Windows ??", tk::Label::kLeft);
    vidbox = strip_label("vidbox", "Video Mode:0000x0000", tk::Label::kCenter);
    colorbox = strip_label("colorbox", "Colors:00000000", tk::Label::kRight);

    // Sources only, below the visible area.
    prismel = new tk::PictureBox(form.get(), "prismel");
    prismel->set_border_style(0);
    prismel->set_back_color(kWhite);
    // The sources sit below the form's height, so they are never visible but can still serve as
    // blit sources.
    prismel->move(0, kHeight + 300, 3300, 270);
    prismel->set_picture(load_picture(program_folder + QStringLiteral("prismel.bmp")));
    startsplash = new tk::PictureBox(form.get(), "startsplash");
    startsplash->set_border_style(0);
    startsplash->set_back_color(kWhite);
    startsplash->move(0, kHeight + 700, 3990, 615);
    startsplash->set_picture(load_picture(program_folder + QStringLiteral("startsplash.bmp")));
}

about::~about() = default;

// The low byte is the major number and the next byte, divided by 100, is the minor: bytes 4 and 0
// give "4.00", bytes 3 and 10 give "3.10". Without a query the result is "0.00".
QString about::WindowsVersion() const {
    const std::uint32_t v = version_query ? version_query() : 0;
    const double number = double(v & 0xFF) + double((v >> 8) & 0xFF) / 100.0;
    return QString::number(number, 'f', 2);
}

std::int32_t about::DeviceColors(gdi::Handle hdc) const {
    // The result is the plane and bits-per-pixel capabilities of the given device context,
    // combined by device_colors_of.
    return device_colors_of(gdi::GetDeviceCaps(hdc, gdi::PLANES), gdi::GetDeviceCaps(hdc, gdi::BITSPIXEL));
}

void about::Form_Load() {
    run_splash();
    // The main window is loaded only after the splash has fully run.
    if (load_main_window)
        load_main_window();
}

void about::run_splash() {
    const QSize screen = tk::screen_size_pixels();
    // The screen size in pixels is converted to twips so it matches the form's own units for
    // centring.
    const double screen_w = tk::to_twips_x(screen.width()), screen_h = tk::to_twips_y(screen.height());
    form->move((screen_w - form->width()) / 2, (screen_h - form->height()) / 2);

    // Only a version reading exactly 4.0 chooses the first caption; every other value, 0 included,
    // chooses the second.
    const bool windows95 = WindowsVersion().toDouble() == kWindows95;
    verbox->set_caption(windows95 ? QStringLiteral("Using Microsoft Windows 95")
                                  : QStringLiteral("Using Microsoft Windows NT"));
    vidbox->set_caption(QStringLiteral("Video Mode:%1 x %2").arg(screen.width()).arg(screen.height()));
    screen_colors = DeviceColors(surface->hdc());
    colorbox->set_caption(QStringLiteral("Colors:%1").arg(screen_colors));

    grow();
    merge_logo();
    // The greeting always plays, sound effects or not; a missing file is silence.
    services.sound->play_async((program_folder + QStringLiteral("welcome.wav")).toStdString());
    wipe_in_title();
    hold();
}

void about::grow() {
    // The full size is kept before the form is shrunk to zero and shown topmost. The pump lets it
    // appear at that size. Step p then sets p percent of each side, reaching 96 percent at the
    // last step; the final move sets the exact full size.
    const double full_w = form->width(), full_h = form->height();
    form->move(form->left(), form->top(), 0, 0);
    form->show();
    form->set_topmost(true);
    tk::pump();
    for (int p = kStepFirst; p <= kStepLast; p += kStepBy) {
        pause(kGrowPause);
        form->move(form->left(), form->top(), full_w * p / 100, full_h * p / 100);
    }
    form->move(form->left(), form->top(), full_w, full_h);
}

// The copies reach over the whole client area; beyond the source picture nothing changes.
void about::merge_logo() {
    // The copy uses the surface picture's size, not prismel's, and is drawn at the logo offset
    // with MERGEPAINT.
    const int w = surface->image_width(), h = surface->image_height();
    gdi::BitBlt(surface->hdc(), kLogoX, kLogoY, w, h, prismel->hdc(), 0, 0, gdi::MERGEPAINT);
    surface->refresh();
}

void about::wipe_in_title() {
    const int w = surface->image_width(), h = surface->image_height();
    for (int p = kStepFirst; p <= kStepLast; p += kStepBy) {
        // The width is rounded to whole pixels: a 200-pixel picture gives 2 at p = 1, 12 at p = 6
        // and 192 at p = 96.
        const int width = int(std::nearbyint(double(w) * p / 100));
        gdi::BitBlt(surface->hdc(), kTitleX, kTitleY, width, h, startsplash->hdc(), 0, 0, gdi::MERGEPAINT);
        surface->refresh();
        pause(kWipePause);
    }
}

// Until four seconds past the time of day rounded to the whole second, measured as elapsed time so that
// midnight neither lengthens nor shortens it.
void about::hold() {
    // At 3600.3 seconds the time rounds to 3600, so the pause is 3600 + 4 - 3600.3 = 3.7 s; at
    // 3600.6 it rounds to 3601 and the pause is 4.4 s.
    const double now = services.clock->seconds_since_midnight();
    pause(std::nearbyint(now) + kHoldSeconds - now);
}

}  // namespace vp

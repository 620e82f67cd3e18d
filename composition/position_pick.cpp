// Placing a stamp by clicking the live output picture: hatched frame, crosshair, confined pointer and a
// selection box the size of the stamp that follows the pointer.
#include <algorithm>
#include <cmath>

#include "clock.h"
#include "core/velmira.h"
#include "form.h"
#include "keys.h"
#include "platform/pointer/pointer.h"
#include "pump.h"
#include "sound.h"
#include "toolbar.h"
#include "twips.h"

namespace vp {

namespace {

constexpr int kKeyEsc = 27;
constexpr double kFrameMargin = 60;  // twips of hatched frame around the picture
constexpr tk::Colorref kRed = 0x000000FF;
constexpr int kEditorRest = 1;
const tk::LineStyle kCycle[] = {tk::LineStyle::dash, tk::LineStyle::dash_dot, tk::LineStyle::dash_dot_dot};

// Halves to the even neighbour.
std::int32_t round_even(double v) { return std::int32_t(std::nearbyint(v)); }

bool is_true(const QString& text) { return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0; }

}  // namespace

void velmira::create_pick_shapes() {
    fxfx = new tk::Shape(m1, "fxfx");
    fxfx->set_line_style(tk::LineStyle::transparent);
    fxfx->set_opaque(true);
    fxfx->set_back_color(kRed);
    fxfx->set_fill(tk::ShapeFill::cross);
    fxfx->set_fill_color(0);
    fxfx->hide();
    fxfx->zorder_back();  // behind the output picture: only its 60-twip edge shows

    SB_SEL = new tk::Shape(PicCopied, "SB_SEL");
    SB_SEL->set_line_style(tk::LineStyle::dash_dot_dot);
    SB_SEL->set_line_color(0x00FFFFFF);
    SB_SEL->set_opaque(false);
    SB_SEL->hide();

    // Outside the visible area: only measures.
    SB_TEXT = new tk::Label(form.get(), "SB_TEXT", QStringLiteral("FOR SELECTION BOX"));
    SB_TEXT->move(kWidth + 6000, 0);
    SB_TEXT->set_auto_size(true);
    SB_TEXT->hide();

    PicCopied->on_mouse_down = [this](const tk::MouseEvent& e) { PicCopied_MouseDown(e); };
    PicCopied->on_mouse_move = [this](const tk::MouseEvent& e) { PicCopied_MouseMove(e); };

    const std::pair<tk::Label*, pick_target> labels[] = {
        {toolbar->time_p, pick_time}, {toolbar->date_p, pick_date},   {toolbar->both_p, pick_both},
        {toolbar->text_p, pick_text}, {toolbar->draw_p, pick_draw},   {toolbar->frame_p, pick_frame},
        {toolbar->pip_p, pick_pip}};
    for (const auto& [label, target] : labels)
        label->on_mouse_up = [t = toolbar.get(), l = label, target](const tk::MouseEvent&) {
            t->pos_MouseUp(l, target);
        };
}

void velmira::PutCursor(tk::Control* hwnd, std::int16_t xvar, std::int16_t yvar) {
    if (services.pointer && hwnd)
        services.pointer->put_cursor(hwnd->widget(), xvar, yvar);
}

void velmira::confine_pointer() {
    const bool by_server = services.pointer && services.pointer->confine(PicCopied->widget());
    pick_holds_mouse = !by_server;
    if (pick_holds_mouse)
        PicCopied->grab_mouse();
}

void velmira::end_pick() {
    PicCopied->set_mouse_pointer(tk::MousePointer::default_arrow);
    fxfx->hide();
    if (services.pointer)
        services.pointer->release();
    if (pick_holds_mouse)
        PicCopied->release_mouse();
    pick_holds_mouse = false;
    SB_SEL->hide();
    st.pick_mode = pick_none;
}

void velmira::PicCopied_MouseMove(const tk::MouseEvent& e) {
    double x = e.x, y = e.y;
    // Without the server's confinement the picture holds the mouse: a pointer that strays is put back.
    if (st.pick_mode != pick_none && pick_holds_mouse) {
        const double right = std::max(0.0, PicCopied->scale_width() - 1);
        const double bottom = std::max(0.0, PicCopied->scale_height() - 1);
        const double cx = std::clamp(x, 0.0, right), cy = std::clamp(y, 0.0, bottom);
        if (cx != x || cy != y) {
            x = cx;
            y = cy;
            PutCursor(PicCopied, std::int16_t(round_even(x)), std::int16_t(round_even(y)));
        }
    }
    SB_SEL->move(tk::to_twips_x(x), tk::to_twips_y(y));
}

void velmira::PicCopied_MouseDown(const tk::MouseEvent& e) {
    if (st.pick_mode == pick_none) {
        zoom_click(e.button);
        return;
    }
    // A press the held mouse reports from beyond the picture counts at the nearest edge.
    const double x = std::clamp(e.x, 0.0, std::max(0.0, PicCopied->scale_width() - 1));
    const double y = std::clamp(e.y, 0.0, std::max(0.0, PicCopied->scale_height() - 1));
    auto& im = st.imaging;
    const auto store = [&](stamp_settings& s) {
        s.x = std::int16_t(round_even(x));
        s.y = std::int16_t(round_even(y));
    };
    switch (st.pick_mode) {
    case pick_time: store(im.time_stamp); break;
    case pick_date: store(im.date_stamp); break;
    case pick_both: store(im.both_stamp); break;
    case pick_text: store(im.text_stamp); break;
    case pick_frame: store(im.frame_stamp); break;
    case pick_draw:
        im.draw.x = round_even(x * tk::twips_per_pixel_x());
        im.draw.y = round_even(y * tk::twips_per_pixel_y());
        break;
    case pick_pip:
        im.pip.x = std::int16_t(round_even(x));
        im.pip.y = std::int16_t(round_even(y));
        break;
    default: break;
    }
    if (st.audio.sfx_on)
        services.sound->play_async((st.app.app_path + QStringLiteral("epic.wav")).toStdString());
    end_pick();
}

void toolbar::pos_MouseUp(tk::Label* label, int target) {
    // A pick needs the live picture to click on; with none shown (no device, or the main window minimised:
    // the pointer could be neither confined to it nor click it), or one already running, nothing starts.
    if (vm.st.pick_mode == pick_none && vm.PicCopied->visible() && vm.PicCopied->on_screen()) {
        vm.st.pick_mode = target;
        vm.PicCopied->set_mouse_pointer(tk::MousePointer::crosshair);
        pick_position();
    }
    label->set_border_style(kEditorRest);
}

void toolbar::pick_position() {
    velmira& w = vm;
    shared_state& st = w.st;
    auto& im = st.imaging;
    if (st.audio.sfx_on)
        w.services.sound->play_async((st.app.app_path + QStringLiteral("pic.wav")).toStdString());

    tk::PictureBox* pic = w.PicCopied;
    // A picture that leaves the screen (the main window minimised) can be clicked no more, and the display
    // lets the pointer's confinement go with it: the pick ends there, as Esc ends it, rather than run on
    // unconfined once the window is back.
    const tk::ScreenLeaveWatch gone(*pic, [&w] {
        if (w.st.pick_mode != pick_none)
            w.end_pick();
    });
    w.fxfx->move(pic->left() - kFrameMargin, pic->top() - kFrameMargin, pic->width() + 2 * kFrameMargin,
                 pic->height() + 2 * kFrameMargin);
    w.fxfx->show();

    const auto put = [&](double x, double y) {
        w.PutCursor(pic, std::int16_t(round_even(x)), std::int16_t(round_even(y)));
    };
    const auto box_size = [&](double width_px, double height_px) {
        w.SB_SEL->move(w.SB_SEL->left(), w.SB_SEL->top(), tk::to_twips_x(width_px), tk::to_twips_y(height_px));
    };
    stamp_settings* text_stamp = nullptr;
    QString caption;
    // A click already queued may end the pick in a set-up pump: then nothing more is shown or confined.
    const auto pump_ended = [&] {
        tk::pump();
        return st.pick_mode == pick_none;
    };
    const tk::Clock& clock = *w.services.clock;
    switch (st.pick_mode) {
    case pick_time: text_stamp = &im.time_stamp; caption = clock.time_text(); break;
    case pick_date: text_stamp = &im.date_stamp; caption = clock.date_text(); break;
    case pick_both:
        text_stamp = &im.both_stamp;
        caption = clock.date_text() + QLatin1Char(' ') + clock.time_text().trimmed();
        break;
    case pick_text:
        text_stamp = &im.text_stamp;
        if (s_txt->text().isEmpty())
            s_txt->set_text(QStringLiteral("NO TEXT"));
        caption = s_txt->text();
        break;
    case pick_frame:
        text_stamp = &im.frame_stamp;
        caption = (im.frame_count >= 0 ? QStringLiteral(" ") : QString()) + QString::number(im.frame_count);
        break;
    default: break;
    }
    if (text_stamp && text_stamp->rotation == 0) {
        w.SB_TEXT->set_font({text_stamp->font_name, text_stamp->font_size.toDouble(), is_true(text_stamp->font_bold),
                             is_true(text_stamp->font_italic)});
        w.SB_TEXT->set_caption(caption);
        put(text_stamp->x, text_stamp->y);
        if (pump_ended())
            return;
        box_size(w.SB_TEXT->width() / tk::twips_per_pixel_x(), w.SB_TEXT->height() / tk::twips_per_pixel_y());
        w.SB_SEL->show();
    } else if (text_stamp) {
        put(text_stamp->x, text_stamp->y);
        if (pump_ended())
            return;
    } else if (st.pick_mode == pick_pip) {
        box_size(w.PicCapture->image_width() * im.pip.size / 10.0, w.PicCapture->image_height() * im.pip.size / 10.0);
        w.SB_SEL->show();
        put(im.pip.x, im.pip.y);
    } else if (st.pick_mode == pick_draw) {
        if (pump_ended())
            return;
        box_size(w.Picpaste->image_width(), w.Picpaste->image_height());
        w.SB_SEL->show();
        put(im.draw.x / tk::twips_per_pixel_x(), im.draw.y / tk::twips_per_pixel_y());
    }

    w.confine_pointer();
    // Esc gives up the pick: nothing is stored.
    tk::AppKeyWatch escape([&w](int& key) {
        if (key == kKeyEsc && w.st.pick_mode != pick_none) {
            w.end_pick();
            key = 0;
        }
    });
    do {
        for (tk::LineStyle style : kCycle) {
            st.run.make_gif = false;
            // Frozen or failing, a grab returns at once: paced like every other grab loop, so the box is
            // redrawn and a failure logged and sounded a few times a second, not as fast as the loop spins.
            if (!w.cmdgrab())
                w.wait_after_no_frame();
            w.SB_SEL->set_line_style(style);
        }
    } while (st.pick_mode != pick_none);
}

}  // namespace vp

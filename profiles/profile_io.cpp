// write_profile and write_preset (the current settings as a file), load_profile and load_preset (a checked
// file applied through the same controls and operations the user's clicks use).
#include <exception>

#include "dialogs.h"
#include "profile_file.h"
#include "velmira.h"

namespace vp {

namespace {

using profiles::Kind;
using profiles::ProfileData;

// Turns the live settings into a ProfileData and back again. Saving reads each value where it
// lives through snapshot, encodes it with profiles::format_profile and writes it under app_path
// with profiles::write_file_atomically. Loading has profiles::read_profile check the whole file,
// then apply pushes each value through the same controls and palette toggles a click drives.
// Profiles and presets share this path: Kind picks the message texts. A preset load leaves the
// connection fields, timer sliders, driver, sound and network options as they are. Each save or
// load ends in a status line or a critical message box.
struct KindTexts {
    const char* saved;
    const char* save_failed;
    const char* loaded;
    const char* load_failed;
    const char* title;
    const char* both_font_reset;  // the time-and-date stamp's fallback line
};
// Every field goes through QString::fromLatin1, so these texts must stay Latin-1.
const KindTexts kProfileTexts{"USR: Profile saved ok", "The selected profile could not be saved.",
                              "USR: Profile loaded ok",
                              "The selected profile could not be loaded.  Please verify the file and try again.",
                              "Velmira Profile Manager", " not installed, resetting."};
const KindTexts kPresetTexts{"USR: Preset saved ok", "The selected preset could not be saved.",
                             "USR: Preset loaded ok",
                             "The selected preset could not be loaded.  Please verify the file and try again.",
                             "Velmira Preset Manager", " not installed, restting."};
// Any kind other than Kind::profile gets the preset texts.
const KindTexts& texts(Kind kind) { return kind == Kind::profile ? kProfileTexts : kPresetTexts; }

// Stamps in the file's font and colour order, with their palette colour swatches.
std::array<stamp_settings*, profiles::kStampCount> file_order(imaging_settings& im) {
    return {&im.time_stamp, &im.date_stamp, &im.both_stamp, &im.text_stamp, &im.frame_stamp};
}
std::array<tk::PictureBox*, profiles::kStampCount> swatches(const toolbar& t) {
    return {t.time_c, t.date_c, t.both_c, t.txt_c, t.frame_c};
}
// Rotations in the file's order: text, time-and-date, time, date, frame number.
std::array<stamp_settings*, 5> rotation_order(imaging_settings& im) {
    return {&im.text_stamp, &im.both_stamp, &im.time_stamp, &im.date_stamp, &im.frame_stamp};
}

// The settings as they are now, read where they live (state, palette buttons, sliders, options).
ProfileData snapshot(velmira& w) {
    toolbar& t = *w.toolbar;
    imaging_settings& im = w.st.imaging;
    ProfileData d;
    d.hostaddr = w.hostaddr->text();
    d.destpath = w.destpath->text();
    d.username = w.username->text();
    d.password = w.password->text();
    d.seconds = std::int16_t(t.slider1->value());
    d.minutes = std::int16_t(t.Slider2->value());
    d.hours = std::int16_t(t.Slider3->value());
    d.chosen_driver = w.st.capture.chosen_driver;
    d.sfx_on = w.st.audio.sfx_on;
    // Switch states are read from the palette buttons' border style rather than from imaging
    // state, so the saved value is what the button shows.
    d.pip_on = t.tlb_pip->border_style();
    d.pip_x = im.pip.x;
    d.pip_y = im.pip.y;
    d.pip_size = im.pip.size;
    // Positions 0 to 3 are time, date, both and text, 4 is the draw picture and 5 the frame stamp,
    // a third ordering that apply mirrors.
    const stamp_settings* by_position[] = {&im.time_stamp, &im.date_stamp, &im.both_stamp, &im.text_stamp};
    for (std::size_t i = 0; i < 4; ++i)
        d.positions[i] = {by_position[i]->x, by_position[i]->y};
    d.positions[4] = {im.draw.x, im.draw.y};
    d.positions[5] = {im.frame_stamp.x, im.frame_stamp.y};
    d.frame_count = im.frame_count;
    d.draw_on = im.draw.on;
    d.draw_pic = im.draw.pic;
    d.rop = std::int32_t(im.draw.rop);
    const auto stamps = file_order(im);
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        d.fonts[i] = {stamps[i]->font_name, stamps[i]->font_size, stamps[i]->font_bold, stamps[i]->font_italic};
        d.colors[i] = std::int32_t(stamps[i]->color);
    }
    d.fx_none = w.none->value();
    d.fx_hflip = w.hflip->value();
    d.fx_vflip = w.vflip->value();
    d.fx_rotate = w.r_rot->value();
    d.fx_degrees = std::int16_t(w.rot->value());
    d.text_on = t.Picture28->border_style();
    d.stamp_text = t.s_txt->text();
    d.both_on = t.tlb_both->border_style();
    d.time_on = t.Picture29->border_style();
    d.date_on = t.tlb_date->border_style();
    d.frame_on = t.tlb_framenum->border_style();
    d.draw_button = t.tlb_draw->border_style();
    d.inter_a = w.internet->value();
    d.intranet = w.intranet->value();
    d.inter_b = w.INTERB->value();
    const auto rotated = rotation_order(im);
    for (std::size_t i = 0; i < rotated.size(); ++i)
        d.rotations[i] = rotated[i]->rotation;
    return d;
}

// The path is app_path plus the trimmed name, so outer blanks never reach the file name. A failure
// in formatting or writing shows the kind's save_failed box and no status line.
void write_file(velmira& w, Kind kind, const QString& name, const QString& description) {
    // An empty stamp text is saved as one blank, which the text box keeps.
    if (w.toolbar->s_txt->text().isEmpty())
        w.toolbar->s_txt->set_text(QStringLiteral(" "));
    ProfileData d = snapshot(w);
    // The description is not part of snapshot: write_profile passes the profile_name box's text,
    // write_preset the text the user typed.
    d.description = description;
    const QString path = w.st.app.app_path + name.trimmed();
    const KindTexts& k = texts(kind);
    QByteArray bytes;
    QString why;
    // A value that would not read back is refused before any file is touched: the file would never load.
    const bool formed = profiles::format_profile(d, kind, w.services.sealer, &bytes, &why);
    if (!formed)
        w.log_error(QStringLiteral("Could not save ") + path + QStringLiteral(": ") + why);
    // When formatting failed, write_file_atomically is never called, and both failures end in the
    // same message box.
    if (!formed || !profiles::write_file_atomically(path, bytes, w.write_ops)) {
        w.services.dialogs->msgbox(QString::fromLatin1(k.save_failed), tk::kOkOnly | tk::kCritical,
                                   QString::fromLatin1(k.title));
        return;
    }
    w.statusupd(QString::fromLatin1(k.saved));
}

// Puts a stamp switch into its stored state the way the palette does: the opposite state, then the toggle.
void set_switch(toolbar& t, tk::PictureBox* button, int stored, void (toolbar::*toggle)()) {
    // stored ^ 1 flips bit 0, so a stored 1 puts the button at 0 and a stored 0 puts it at 1
    // before the toggle runs.
    button->set_border_style(stored ^ 1);
    (t.*toggle)();
}

// The effects panel's options in the file's order (the later "True" wins), then the angle slider.
void apply_effect(velmira& w, const ProfileData& d) {
    w.none->set_value(d.fx_none);
    w.hflip->set_value(d.fx_hflip);
    w.vflip->set_value(d.fx_vflip);
    w.r_rot->set_value(d.fx_rotate);
    w.rot->set_value(d.fx_degrees);
    w.show_rotation_degrees();
}

// The rop goes into state first, then the option button with the equal mode is selected. A value
// matching none of the seven still reaches state but leaves every option button as it was.
void apply_image_mode(velmira& w, std::int32_t rop) {
    toolbar& t = *w.toolbar;
    w.st.imaging.draw.rop = std::uint32_t(rop);
    const std::pair<image_mode, tk::OptionButton*> modes[] = {
        {SRCCOPY, t.im_copy},    {DSTINVERT, t.im_invert}, {NOTSRCCOPY, t.im_invert2}, {MERGEPAINT, t.im_merge2},
        {SRCAND, t.im_and},      {WHITENESS, t.im_white},  {BLACKNESS, t.im_black}};
    for (const auto& [mode, option] : modes)
        if (std::uint32_t(rop) == std::uint32_t(mode)) {
            option->set_value(true);
            return;
        }
}

// Order matters: positions, draw state, fonts and colours are all in state before the stamp
// switches are toggled, so anything the toggles read already holds the loaded values. A preset
// skips both profile-only blocks.
void apply(velmira& w, const ProfileData& d, Kind kind) {
    toolbar& t = *w.toolbar;
    imaging_settings& im = w.st.imaging;
    const bool profile = kind == Kind::profile;

    // The PiP button gets the opposite of the stored state, and pip_fix runs only after position
    // and size are stored.
    t.tlb_pip->set_border_style(d.pip_on ^ 1);
    im.pip.x = d.pip_x;
    im.pip.y = d.pip_y;
    im.pip.size = d.pip_size;
    t.pip_fix();
    t.s_txt->set_text(d.stamp_text);

    if (profile) {
        w.hostaddr->set_text(d.hostaddr);
        w.destpath->set_text(d.destpath);
        w.username->set_text(d.username);
        w.password->set_text(d.password);
        t.slider1->set_value(d.seconds);
        t.scr1();
        t.Slider2->set_value(d.minutes);
        t.scr2();
        t.Slider3->set_value(d.hours);
        t.scr3();
        w.st.capture.chosen_driver = d.chosen_driver;
        // The stored flag is negated here and then sfx_picfix is called; these two lines belong
        // together in this order.
        w.st.audio.sfx_on = !d.sfx_on;
        t.sfx_picfix();
    }

    stamp_settings* by_position[] = {&im.time_stamp, &im.date_stamp, &im.both_stamp, &im.text_stamp};
    for (std::size_t i = 0; i < 4; ++i) {
        // Stamp coordinates are narrowed to std::int16_t, while the draw position is stored
        // without a cast.
        by_position[i]->x = std::int16_t(d.positions[i].x);
        by_position[i]->y = std::int16_t(d.positions[i].y);
    }
    im.draw.x = d.positions[4].x;
    im.draw.y = d.positions[4].y;
    im.frame_stamp.x = std::int16_t(d.positions[5].x);
    im.frame_stamp.y = std::int16_t(d.positions[5].y);
    im.frame_count = d.frame_count;
    im.draw.on = d.draw_on;
    // This border follows draw_on, but set_switch sets the same button again from draw_button
    // further down, and that later value is the one left.
    t.tlb_draw->set_border_style(d.draw_on ? 1 : 0);
    im.draw.pic = d.draw_pic;
    apply_image_mode(w, d.rop);

    const auto stamps = file_order(im);
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const profiles::StampFont& f = d.fonts[i];
        stamp_settings& s = *stamps[i];
        QString face = f.name;
        // The face is only applied when testfont accepts it. Otherwise all four font fields reset
        // together, and the stored size and style are dropped.
        if (w.testfont(face)) {
            s.font_name = f.name;
            s.font_size = f.size;
            s.font_bold = f.bold;
            s.font_italic = f.italic;
        } else {
            // Only the time-and-date stamp's line comes from the kind's texts; every other stamp
            // uses the fixed tail.
            const char* tail = i == profiles::kBoth ? texts(kind).both_font_reset : " not installed, resetting.";
            w.statusupd(QStringLiteral("SYS: Font ") + f.name + QString::fromLatin1(tail));
            s.font_name = QStringLiteral("Arial");
            s.font_size = QStringLiteral("14");
            s.font_bold = QStringLiteral("True");
            s.font_italic = QStringLiteral("False");
        }
    }
    const auto swatch = swatches(t);
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        // The colour is written to state and to the matching palette swatch, so the two agree
        // after a load.
        stamps[i]->color = std::uint32_t(d.colors[i]);
        swatch[i]->set_back_color(std::uint32_t(d.colors[i]));
    }

    apply_effect(w, d);

    // The six switches are set in text, both, time, date, frame, draw order, each by the
    // opposite-then-toggle step.
    set_switch(t, t.Picture28, d.text_on, &toolbar::txtbox_fix);
    set_switch(t, t.tlb_both, d.both_on, &toolbar::both_fix);
    set_switch(t, t.Picture29, d.time_on, &toolbar::timefix);
    set_switch(t, t.tlb_date, d.date_on, &toolbar::datefix);
    set_switch(t, t.tlb_framenum, d.frame_on, &toolbar::frame_fix);
    set_switch(t, t.tlb_draw, d.draw_button, &toolbar::draw_fix);

    if (profile) {
        w.internet->set_value(d.inter_a);
        w.intranet->set_value(d.intranet);
        w.INTERB->set_value(d.inter_b);
    }
    const auto rotated = rotation_order(im);
    for (std::size_t i = 0; i < rotated.size(); ++i)
        rotated[i]->rotation = d.rotations[i];
}

void load_file(velmira& w, Kind kind, const QString& name) {
    const KindTexts& k = texts(kind);
    // The same message serves a refused read and a throw from apply.
    const auto fail = [&] {
        w.services.dialogs->msgbox(QString::fromLatin1(k.load_failed), tk::kOkOnly | tk::kCritical,
                                   QString::fromLatin1(k.title));
    };
    ProfileData d;
    const QString path = w.st.app.app_path + name.trimmed();
    QString password_problem;
    // Nothing is applied unless the whole file passes; a password that does not open here is the one loss a
    // profile survives (another user's, or sealed before this user's key was replaced).
    const profiles::ReadResult read = profiles::read_profile(path, kind, w.services.sealer, &d, &password_problem);
    // Any other result returns here with every setting untouched.
    if (read != profiles::ReadResult::ok && read != profiles::ReadResult::ok_without_password) {
        fail();
        return;
    }
    // apply can stop part-way: values it set before the throw stay set.
    try {
        apply(w, d, kind);
    } catch (const std::exception&) {
        fail();  // a control refused a value the checks let through
        return;
    }
    // The note is logged only after apply succeeded, just before the status line.
    if (read == profiles::ReadResult::ok_without_password)
        w.log_error(QStringLiteral("Loaded ") + path + QStringLiteral(" without its password: ") + password_problem);
    w.statusupd(QString::fromLatin1(k.loaded));
}

}  // namespace

// The description saved with a profile is the profile_name box's text.
void velmira::write_profile(const QString& fnz) { write_file(*this, Kind::profile, fnz, profile_name->text()); }

void velmira::write_preset(const QString& fnz, const QString& fndesc) {
    // The preset's file name is derived from the profile name by preset_name_of.
    write_file(*this, Kind::preset, profiles::preset_name_of(fnz), fndesc);
}

void velmira::load_profile(const QString& profyil) { load_file(*this, Kind::profile, profyil); }

void velmira::load_preset(const QString& profyil) { load_file(*this, Kind::preset, profyil); }

}  // namespace vp

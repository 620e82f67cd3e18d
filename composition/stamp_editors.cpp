// The stamp editors under the switches: colour swatches and "Font" labels over the common dialog, the
// rotation box shared by the five "Rot" labels, the inset size box and the stamp text box's tab key.
#include <QPlainTextEdit>

#include <algorithm>

#include "text_stamps.h"
#include "toolbar.h"
#include "velmira.h"

namespace vp {

namespace {

constexpr int kEditorRest = 1;  // editor labels and swatches rest with a single-line border
constexpr int kEditorPressed = 0;
constexpr double kBoxLeft = 480, kBoxTop = 2520;
constexpr int kTabKey = 9;
const QString kTabBlanks = QStringLiteral("     ");

struct EditorRow {
    stamp_settings imaging_settings::*record;
    tk::PictureBox* toolbar::*swatch;
    tk::Label* toolbar::*font;
    tk::Label* toolbar::*rot;
};

const EditorRow kRows[] = {
    {&imaging_settings::time_stamp, &toolbar::time_c, &toolbar::time_f, &toolbar::time_r},
    {&imaging_settings::date_stamp, &toolbar::date_c, &toolbar::date_f, &toolbar::date_r},
    {&imaging_settings::both_stamp, &toolbar::both_c, &toolbar::both_f, &toolbar::both_r},
    {&imaging_settings::text_stamp, &toolbar::txt_c, &toolbar::text_f, &toolbar::text_r},
    {&imaging_settings::frame_stamp, &toolbar::frame_c, &toolbar::frame_f, &toolbar::frame_r},
};

// The order in which the rotation slider writes the pressed labels' stamps.
constexpr tk::Label* toolbar::*kRotOrder[] = {&toolbar::text_r, &toolbar::both_r, &toolbar::time_r,
                                              &toolbar::date_r, &toolbar::frame_r};

template <typename Control>
const EditorRow& row_of(const toolbar& bar, Control* control, Control* toolbar::*EditorRow::*column) {
    for (const EditorRow& r : kRows)
        if (bar.*(r.*column) == control)
            return r;
    throw std::invalid_argument("not a stamp editor");
}

QString true_false(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Puts a slider on a stored value without running its change handler when the value lies outside the
// slider's range (a stored rotation of 0): opening an editor never changes the setting it shows.
void show_on_slider(tk::Slider* slider, int value) {
    if (value >= slider->min() && value <= slider->max()) {
        slider->set_value(value);
        return;
    }
    auto handler = std::move(slider->on_change);
    slider->set_value(std::clamp(value, slider->min(), slider->max()));
    slider->on_change = std::move(handler);
}

void open_box(tk::PictureBox* box) {
    box->move(kBoxLeft, kBoxTop);
    box->show();
    box->zorder_front();
}

}  // namespace

void toolbar::wire_editors() {
    for (const EditorRow& r : kRows) {
        tk::PictureBox* swatch = this->*r.swatch;
        tk::Label* font = this->*r.font;
        tk::Label* rot = this->*r.rot;
        swatch->on_mouse_up = [this, swatch](const tk::MouseEvent&) { color_MouseUp(swatch); };
        font->on_mouse_up = [this, font](const tk::MouseEvent&) { font_MouseUp(font); };
        rot->on_mouse_up = [this, rot](const tk::MouseEvent&) { rot_MouseUp(rot); };
    }
    Slider4->on_change = [this] { Slider4_Change(); };
    rot_ok->on_click = [this] { rot_ok_Click(); };
    pip_s->on_mouse_up = [this](const tk::MouseEvent&) { pip_s_MouseUp(); };
    Slider6->on_change = [this] { Slider6_Change(); };
    size_ok->on_mouse_up = [this](const tk::MouseEvent&) { size_ok_MouseUp(); };
    s_txt->on_key_press = [this](int& key) { s_txt_KeyPress(key); };
}

// The dialog opens on the stamp's own colour, and a cancel leaves swatch and stamp as they were.
void toolbar::color_MouseUp(tk::PictureBox* swatch) {
    stamp_settings& s = vm.st.imaging.*row_of(*this, swatch, &EditorRow::swatch).record;
    const bool rest_after = swatch == frame_c;
    if (!rest_after)
        swatch->set_border_style(kEditorRest);
    chooser->Flags = tk::CommonDialog::cdlCCFullOpen | tk::CommonDialog::cdlCCRGBInit;
    chooser->Color = s.color;
    chooser->set_Action(tk::CommonDialog::kActionColor);
    if (!chooser->cancelled()) {
        swatch->set_back_color(chooser->Color);
        s.color = chooser->Color;
    }
    if (rest_after)
        swatch->set_border_style(kEditorRest);
}

// Read back whatever the dialog's answer: a cancel gives the stamp its own font again, normalised.
void toolbar::font_MouseUp(tk::Label* label) {
    stamp_settings& s = vm.st.imaging.*row_of(*this, label, &EditorRow::font).record;
    chooser->Flags = tk::CommonDialog::cdlCFScreenFonts;
    chooser->FontName = s.font_name;
    // A value a damaged file left unreadable opens the dialog on the start font's value instead.
    const auto readable = [](auto read, const QString& text, auto fallback) {
        try {
            return read(text);
        } catch (const StampError&) {
            return fallback;
        }
    };
    chooser->FontSize = readable(stamp_number, s.font_size, 8.0f);
    chooser->FontBold = readable(stamp_flag, s.font_bold, true);
    chooser->FontItalic = readable(stamp_flag, s.font_italic, false);
    chooser->set_Action(tk::CommonDialog::kActionFont);
    s.font_name = chooser->FontName;
    s.font_size = QString::number(double(chooser->FontSize), 'g', 7);
    s.font_bold = true_false(chooser->FontBold);
    s.font_italic = true_false(chooser->FontItalic);
    label->set_border_style(kEditorRest);
}

// The pressed "Rot" label selects its stamp for the slider; opening the box for another stamp hands the box
// over without touching the first stamp's rotation.
void toolbar::rot_MouseUp(tk::Label* label) {
    const stamp_settings& s = vm.st.imaging.*row_of(*this, label, &EditorRow::rot).record;
    rotdegs->set_caption(QString::number(s.rotation));
    for (const EditorRow& r : kRows)
        if (this->*r.rot != label)
            (this->*r.rot)->set_border_style(kEditorRest);
    show_on_slider(Slider4, s.rotation);
    open_box(rotatebox);
}

void toolbar::Slider4_Change() {
    const int value = Slider4->value();
    for (tk::Label* toolbar::*member : kRotOrder) {
        if ((this->*member)->border_style() != kEditorPressed)
            continue;
        const EditorRow& r = row_of(*this, this->*member, &EditorRow::rot);
        (vm.st.imaging.*r.record).rotation = std::int16_t(value);
        rotdegs->set_caption(QString::number(value));
    }
}

void toolbar::rot_ok_Click() {
    for (const EditorRow& r : kRows)
        (this->*r.rot)->set_border_style(kEditorRest);
    rotatebox->hide();
    rot_ok->set_border_style(1);
}

void toolbar::pip_s_MouseUp() {
    const std::int16_t size = vm.st.imaging.pip.size;
    sizenum->set_caption(QString::number(size));
    show_on_slider(Slider6, size);
    open_box(sizebox);
}

void toolbar::Slider6_Change() {
    vm.st.imaging.pip.size = std::int16_t(Slider6->value());
    sizenum->set_caption(QString::number(vm.st.imaging.pip.size));
}

void toolbar::size_ok_MouseUp() {
    pip_s->set_border_style(kEditorRest);
    sizebox->hide();
    size_ok->set_border_style(1);
}

// A tab adds five blanks at the end of the text wherever the caret stands; the tab itself is dropped, so the
// stamp never carries a character its font draws as a box. The caret stays where it was.
void toolbar::s_txt_KeyPress(int& KeyAscii) {
    if (KeyAscii != kTabKey)
        return;
    auto* edit = qobject_cast<QPlainTextEdit*>(s_txt->widget());
    const int caret = edit ? edit->textCursor().position() : 0;
    s_txt->set_text(s_txt->text() + kTabBlanks);
    if (edit) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(std::min(caret, int(edit->document()->characterCount()) - 1));
        edit->setTextCursor(cursor);
    }
    KeyAscii = 0;
}

}  // namespace vp

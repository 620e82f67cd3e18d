#include "control.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "keys.h"
#include "single_line.h"
#include "twips.h"
#include "widgets_p.h"

namespace tk {

namespace detail {

int shift_of(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int button_of(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton: return int(MouseButton::right);
    case Qt::MiddleButton: return int(MouseButton::middle);
    default: return int(MouseButton::left);
    }
}

}  // namespace detail

using detail::Hooked;

QColor to_qcolor(Colorref c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

namespace {

// The old desktop's dialog face has no metric-compatible family here, and fontconfig's generic fallback for it
// is a much wider face that cuts captions short. Its widths are closest to the Arial-compatible face, which
// fontconfig binds to "Arial".
QString desktop_family(const QString& name) {
    static const QStringList kDialogFaces = {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                             QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2")};
    for (const QString& face : kDialogFaces)
        if (name.compare(face, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Arial");
    return name;
}

}  // namespace

QFont FontSpec::to_qfont() const {
    QFont f(desktop_family(name));
    f.setPixelSize(std::max(1, points_to_pixels(size)));
    f.setBold(bold);
    f.setItalic(italic);
    // Whole-pixel glyph advances, as the old display drew small text: captions then fit the controls they
    // were laid out for; unhinted advances run wider at these sizes.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

namespace {

QWidget* parent_widget(Control* parent) { return parent ? parent->client_widget() : nullptr; }

QColor halfway(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

enum class Marks { option, check_box, handle };

// The desktop's own look for what marks a control's state: the circle and dot of an option, the box and mark of
// a check box, or the handle and arrows of a slider or scroll bar. Disabled, they take its greyed look whatever
// colours the program gave. Enabled, they keep those colours, except a check box's: its colours are only the
// ground beside the box, and a box filled with a panel's colour would read as greyed while it can be ticked.
void use_desktop_marks(QWidget* w, Marks marks) {
    const QPalette desktop = QApplication::palette(w);
    QPalette p = w->palette();
    if (marks == Marks::handle) {
        p.setColor(QPalette::Disabled, QPalette::Button, desktop.color(QPalette::Disabled, QPalette::Mid));
    } else {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            if (group == QPalette::Disabled || marks == Marks::check_box)
                for (const auto role : {QPalette::Base, QPalette::Text})
                    p.setColor(group, role, desktop.color(group, role));
    }
    w->setPalette(p);
}

// Qt paints the ground of a check box or an option, caption strip included, in the button colour: that is
// the control's back colour.
void ground_in_back_color(QWidget* w, Colorref back) {
    QPalette p = w->palette();
    p.setColor(QPalette::Button, to_qcolor(back));
    w->setPalette(p);
}

}  // namespace

// ---- Control -------------------------------------------------------------------------------------------

Control::Control(Control* parent, QString name, QWidget* widget)
    : parent_(parent), name_(std::move(name)), widget_(widget) {
    if (auto* hook = dynamic_cast<detail::Hook*>(widget_))
        hook->owner = this;
    if (parent_) {
        parent_->children_.push_back(this);
        widget_->show();  // also when made after its window is shown: visible until hidden
    }
    widget_->setObjectName(name_);
    // Every control starts in the toolkit's default face, never the desktop's, whose size in points depends
    // on the display's resolution.
    widget_->setFont(font_.to_qfont());
}

Control::~Control() {
    for (Control* child : children_)
        delete child;
    if (!parent_)
        delete widget_;
}

void Control::move(double left, double top) { move(left, top, width_, height_); }

void Control::move(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
    apply_geometry();
}

void Control::apply_geometry() {
    widget_->setGeometry(to_pixels_x(left_), to_pixels_y(top_), to_pixels_x(width_), to_pixels_y(height_));
}

void Control::set_visible(bool v) {
    visible_ = v;
    widget_->setVisible(v);
}

bool Control::on_screen() const {
    if (!widget_->isVisible())
        return false;
    const QWidget* top = widget_->window();
    const QWindow* handle = top->windowHandle();
    return !top->isMinimized() && handle && handle->isExposed();
}

void Control::set_enabled(bool v) {
    enabled_ = v;
    widget_->setEnabled(v);
}

void Control::set_border_style(int style) {
    if (style != 0 && style != 1)
        throw PropertyError();
    border_style_ = style;
    apply_border();
}

void Control::apply_border() {
    if (auto* frame = qobject_cast<QFrame*>(widget_))
        frame->setFrameStyle(border_style_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    else
        widget_->update();  // widgets that draw their own border
}

void Control::set_back_color(Colorref c) {
    back_color_ = c;
    apply_colors();
}

void Control::set_fore_color(Colorref c) {
    fore_color_ = c;
    apply_colors();
}

void Control::set_font(const FontSpec& f) {
    font_ = f;
    widget_->setFont(f.to_qfont());
}

// The colours given are the enabled look. Disabled, a control keeps its ground and its text is greyed: drawn
// halfway between its colour and the ground it stands on, so it reads as disabled on any ground, black panels
// included.
void Control::apply_colors() {
    const QColor back = to_qcolor(back_color_), fore = to_qcolor(fore_color_);
    const Control* ground = this;
    while (ground->transparent() && ground->parent_)
        ground = ground->parent_;
    QPalette p = widget_->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Base, back);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, fore);
        p.setColor(group, QPalette::Text, fore);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, halfway(fore, to_qcolor(ground->back_color_)));
    p.setColor(QPalette::Disabled, QPalette::Text, halfway(fore, back));
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
    widget_->update();
}

void Control::zorder_front() { widget_->raise(); }
void Control::zorder_back() { widget_->lower(); }

void Control::grab_mouse() { widget_->grabMouse(); }
void Control::release_mouse() {
    if (QWidget::mouseGrabber() == widget_)
        widget_->releaseMouse();
}

void Control::set_focus() {
    if (widget_->focusPolicy() == Qt::NoFocus)
        widget_->setFocusPolicy(Qt::StrongFocus);
    widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::has_focus() const { return widget_->hasFocus(); }

void Control::set_mouse_pointer(MousePointer p) {
    mouse_pointer_ = p;
    switch (p) {
    case MousePointer::default_arrow: widget_->unsetCursor(); break;
    case MousePointer::arrow: widget_->setCursor(Qt::ArrowCursor); break;
    case MousePointer::crosshair: widget_->setCursor(Qt::CrossCursor); break;
    case MousePointer::hourglass: widget_->setCursor(Qt::WaitCursor); break;
    }
}

double Control::scale_per_pixel_x() const { return twips_per_pixel_x(); }
double Control::scale_per_pixel_y() const { return twips_per_pixel_y(); }

void Control::guarded(const std::function<void()>& handler) {
    if (!handler)
        return;
    // Exceptions never cross a Qt event handler.
    try {
        handler();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "event handler failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "event handler failed\n");
    }
}

void Control::fire_mouse(int kind, int button, int shift, double px, double py) {
    const MouseEvent ev{button, shift, px * scale_per_pixel_x(), py * scale_per_pixel_y()};
    switch (kind) {
    case detail::kDown:
        if (on_mouse_down)
            guarded([&] { on_mouse_down(ev); });
        break;
    case detail::kUp:
        if (on_mouse_up)
            guarded([&] { on_mouse_up(ev); });
        if (click_on_release_ && on_click && button == int(MouseButton::left) && px >= 0 && py >= 0 &&
            px < widget_->width() && py < widget_->height())
            guarded(on_click);
        break;
    case detail::kMove:
        if (on_mouse_move)
            guarded([&] { on_mouse_move(ev); });
        break;
    case detail::kDouble:
        guarded(on_dbl_click);
        break;
    }
}

// ---- Panel ---------------------------------------------------------------------------------------------

namespace {

class PanelWidget : public Hooked<QFrame> {
public:
    using Hooked<QFrame>::Hooked;
    QImage picture;

protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        if (!picture.isNull()) {
            QPainter p(this);
            p.drawImage(0, 0, picture);
        }
    }
};

}  // namespace

Panel::Panel(Control* parent, QString name) : Control(parent, std::move(name), new PanelWidget(parent_widget(parent))) {
    widget()->setMouseTracking(true);
    set_click_on_release(true);
}

void Panel::set_picture(const QImage& picture) {
    picture_ = picture;
    static_cast<PanelWidget*>(widget())->picture = picture;
    widget()->update();
}

// ---- Label ---------------------------------------------------------------------------------------------

namespace {

// Breaks a caption into lines at its blanks, as the old labels did: a word that would pass the right edge
// starts a new line and the blanks before it are dropped, also when they are all the line holds (leading
// blanks push the first word down). A word wider than the label stays whole on its own line.
QString wrap_caption(const QString& caption, const QFontMetrics& fm, int width) {
    QStringList out;
    const QStringList paragraphs =
        QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QString line;
        qsizetype i = 0;
        while (i < paragraph.size()) {
            qsizetype word_start = i;
            while (word_start < paragraph.size() && paragraph.at(word_start) == QLatin1Char(' '))
                ++word_start;
            qsizetype word_end = word_start;
            while (word_end < paragraph.size() && paragraph.at(word_end) != QLatin1Char(' '))
                ++word_end;
            const QString blanks = paragraph.mid(i, word_start - i);
            const QString word = paragraph.mid(word_start, word_end - word_start);
            if (!word.isEmpty() && !(line + blanks).isEmpty() && fm.horizontalAdvance(line + blanks + word) > width) {
                out.append(line);
                line = word;
            } else {
                line += blanks + word;
            }
            i = word_end;
        }
        out.append(line);
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

Label::Label(Control* parent, QString name, QString caption)
    : Control(parent, std::move(name), new Hooked<QLabel>(parent_widget(parent))) {
    widget()->setMouseTracking(true);
    set_click_on_release(true);
    static_cast<QLabel*>(widget())->setTextFormat(Qt::PlainText);
    set_caption(caption);
    set_transparent(true);
}

void Label::set_caption(const QString& caption) {
    caption_ = caption;
    fit_to_text();
    apply_caption();
}

QString Label::shown_text() const { return static_cast<QLabel*>(widget())->text(); }

void Label::apply_caption() {
    static_cast<QLabel*>(widget())->setText(wrap_caption(caption_, QFontMetrics(widget()->font()), widget()->width()));
}

void Label::apply_geometry() {
    Control::apply_geometry();
    apply_caption();
}

void Label::set_auto_size(bool on) {
    auto_size_ = on;
    fit_to_text();
}

// An auto-sizing label keeps its left and top and takes the extent of its caption in its font.
void Label::fit_to_text() {
    if (!auto_size_)
        return;
    const QFontMetrics metrics(font().to_qfont());
    const int b = border_style() ? 2 : 0;
    move(left(), top(), to_twips_x(metrics.horizontalAdvance(caption_) + b),
         to_twips_y(metrics.height() + b));
}

void Label::set_alignment(Align a) {
    Qt::Alignment q = a == kCenter ? Qt::AlignHCenter : (a == kRight ? Qt::AlignRight : Qt::AlignLeft);
    static_cast<QLabel*>(widget())->setAlignment(q | Qt::AlignTop);
}

void Label::set_transparent(bool t) {
    transparent_ = t;
    if (t)
        widget()->setAutoFillBackground(false);
    else
        apply_colors();
}

void Label::set_font(const FontSpec& f) {
    Control::set_font(f);
    fit_to_text();
    apply_caption();
}

void Label::set_fore_color(Colorref c) {
    const bool fill = widget()->autoFillBackground();
    Control::set_fore_color(c);
    widget()->setAutoFillBackground(fill);
}

// ---- CommandButton -------------------------------------------------------------------------------------

namespace {

// The desktop's command-button rule: Enter on the focused button clicks it, like Space, whether or not the
// window has a default button.
class ButtonWidget : public Hooked<QPushButton> {
public:
    using Hooked<QPushButton>::Hooked;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat() && isEnabled()) {
            e->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

}  // namespace

CommandButton::CommandButton(Control* parent, QString name, QString caption)
    : Control(parent, std::move(name), new ButtonWidget(parent_widget(parent))) {
    set_caption(caption);
    QObject::connect(static_cast<QPushButton*>(widget()), &QPushButton::clicked, widget(), [this] { click(); });
}

void CommandButton::set_caption(const QString& caption) {
    caption_ = caption;
    static_cast<QPushButton*>(widget())->setText(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void CommandButton::click() { guarded(on_click); }

// ---- CheckBox ------------------------------------------------------------------------------------------

CheckBox::CheckBox(Control* parent, QString name, QString caption)
    : Control(parent, std::move(name), new Hooked<QCheckBox>(caption, parent_widget(parent))),
      caption_(std::move(caption)) {
    use_desktop_marks(widget(), Marks::check_box);
    QObject::connect(static_cast<QCheckBox*>(widget()), &QCheckBox::toggled, widget(),
                     [this](bool checked) { user_toggled(checked); });
}

void CheckBox::set_value(int value) {
    if (value != 0 && value != 1)
        throw PropertyError();
    if (value == value_)
        return;
    value_ = value;
    auto* box = static_cast<QCheckBox*>(widget());
    const bool was = box->blockSignals(true);
    box->setChecked(value == 1);
    box->blockSignals(was);
    if (on_click)
        on_click();
}

void CheckBox::apply_colors() {
    Control::apply_colors();
    ground_in_back_color(widget(), back_color());
    use_desktop_marks(widget(), Marks::check_box);
}

void CheckBox::user_toggled(bool checked) {
    value_ = checked ? 1 : 0;
    guarded(on_click);
}

// ---- OptionButton --------------------------------------------------------------------------------------

namespace {

// An arrow key on an option goes to the next option of its group, or the previous one, and chooses it. Qt
// leaves that to auto-exclusive buttons, and ours are not.
class OptionWidget : public Hooked<QRadioButton> {
public:
    using Hooked<QRadioButton>::Hooked;
    std::function<void(int step)> on_arrow;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const int step = arrow_step(e->key());
        if (step == 0 || !on_arrow || (e->modifiers() & ~Qt::KeypadModifier)) {
            QRadioButton::keyPressEvent(e);
            return;
        }
        e->accept();
        on_arrow(step);
    }

private:
    static int arrow_step(int key) {
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Right: return 1;
        case Qt::Key_Up:
        case Qt::Key_Left: return -1;
        default: return 0;
        }
    }
};

}  // namespace

OptionButton::OptionButton(Control* parent, QString name, QString caption)
    : Control(parent, std::move(name), new OptionWidget(caption, parent_widget(parent))),
      caption_(std::move(caption)) {
    auto* radio = static_cast<OptionWidget*>(widget());
    use_desktop_marks(radio, Marks::option);
    radio->setAutoExclusive(false);  // the group is ours, so program and user changes agree
    radio->on_arrow = [this](int step) { arrow_to(step); };
    // The user's click raises Click also on the selected option, which stays selected; the program's
    // setting raises it only on a change (set_value).
    QObject::connect(radio, &QRadioButton::clicked, widget(), [this](bool) {
        if (value_)
            static_cast<QRadioButton*>(widget())->setChecked(true);
        else
            select();
        guarded(on_click);
    });
}

// The indicator keeps the desktop's white circle with a dark dot whatever the colours, or an unselected option
// on black would show no circle at all; disabled, the desktop's greyed one.
void OptionButton::apply_colors() {
    Control::apply_colors();
    ground_in_back_color(widget(), back_color());
    QPalette p = widget()->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::Text, Qt::black);
    }
    widget()->setPalette(p);
    use_desktop_marks(widget(), Marks::option);
}

void OptionButton::select() {
    if (parent())
        for (Control* sibling : parent()->children())
            if (auto* other = dynamic_cast<OptionButton*>(sibling); other && other != this && other->value_) {
                other->value_ = false;
                static_cast<QRadioButton*>(other->widget())->setChecked(false);
            }
    value_ = true;
    static_cast<QRadioButton*>(widget())->setChecked(true);
}

// The options an arrow reaches are the shown and enabled ones of the group, in the order they were made, from
// the last round to the first again.
void OptionButton::arrow_to(int step) {
    if (!parent())
        return;
    std::vector<OptionButton*> group;
    for (Control* sibling : parent()->children())
        if (auto* option = dynamic_cast<OptionButton*>(sibling);
            option && (option == this || (option->visible() && option->enabled())))
            group.push_back(option);
    const auto here = std::find(group.begin(), group.end(), this) - group.begin();
    const auto count = std::ptrdiff_t(group.size());
    OptionButton* next = group[std::size_t(((here + step) % count + count) % count)];
    if (next == this)
        return;
    next->set_focus();
    // As the user's click: chosen, and Click once.
    next->select();
    guarded(next->on_click);
}

void OptionButton::set_value(bool value) {
    if (value == value_)
        return;
    if (!value) {
        value_ = false;
        static_cast<QRadioButton*>(widget())->setChecked(false);
        return;
    }
    select();
    if (on_click)
        on_click();
}

// ---- TextBox -------------------------------------------------------------------------------------------

namespace {

int vb_key_code(int qt_key) {
    if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z))
        return qt_key;
    switch (qt_key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

template <class W>
class KeyFiltered : public Hooked<W> {
public:
    using Hooked<W>::Hooked;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        auto* box = static_cast<TextBox*>(this->owner);
        const QString text = e->text();
        // A menu key that no menu took still raises KeyDown, but it types nothing: no KeyPress, and the text
        // stays as it is.
        const bool menu_key = is_menu_key(e);
        const int ascii = text.isEmpty() || menu_key ? 0 : int(text.at(0).unicode());
        int code = vb_key_code(e->key());
        if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            code = code ? code : ascii;
        if ((!box || box->accept_key(code, ascii, detail::shift_of(e->modifiers()))) && !menu_key)
            W::keyPressEvent(e);
    }
};

}  // namespace

TextBox::TextBox(Control* parent, QString name, bool multi_line)
    : Control(parent, std::move(name),
              multi_line ? static_cast<QWidget*>(new KeyFiltered<QPlainTextEdit>(parent_widget(parent)))
                         : static_cast<QWidget*>(new KeyFiltered<QLineEdit>(parent_widget(parent)))),
      multi_line_(multi_line) {
    widget()->setMouseTracking(true);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget())) {
        edit->viewport()->setMouseTracking(true);  // moves over the text reach the box's MouseMove
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        // The widget's whole text is read only for the user's edits, not for each change the program makes.
        QObject::connect(edit, &QPlainTextEdit::textChanged, widget(), [this, edit] {
            if (!applying_)
                user_edited(edit->toPlainText());
        });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        keep_single_line(line);
        QObject::connect(line, &QLineEdit::textEdited, widget(), [this](const QString& t) { user_edited(t); });
    }
}

void TextBox::set_text(const QString& text) {
    const QString kept = multi_line_ ? text : single_line(text);
    const bool changed = kept != text_;
    text_ = kept;
    apply_text();
    if (changed && on_change)
        on_change();
}

void TextBox::append_text(const QString& piece) {
    if (piece.isEmpty())
        return;
    auto* edit = qobject_cast<QPlainTextEdit*>(widget());
    // A CR LF split across the join is one line end in the whole text, which only setting it shows so.
    if (!edit || (text_.endsWith(QLatin1Char('\r')) && piece.startsWith(QLatin1Char('\n')))) {
        set_text(text_ + piece);
        return;
    }
    text_ += piece;
    applying_ = true;
    QString shown = piece;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextDocument* doc = edit->document();
    // Program text is not the user's to undo, as after setting the whole text.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.insertText(shown);
    doc->setUndoRedoEnabled(undo);
    applying_ = false;
    if (on_change)
        on_change();
}

void TextBox::apply_text() {
    applying_ = true;
    QString shown = text_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget()))
        edit->setPlainText(shown);
    else if (auto* line = qobject_cast<QLineEdit*>(widget()))
        line->setText(shown);
    applying_ = false;
}

void TextBox::set_locked(bool locked) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget()))
        edit->setReadOnly(locked);
    else if (auto* line = qobject_cast<QLineEdit*>(widget()))
        line->setReadOnly(locked);
}

void TextBox::set_password_char(QChar c) {
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        line->setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::scroll_to_end() {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget())) {
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
    } else if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        line->end(false);
    }
}

bool TextBox::accept_key(int key_code, int key_ascii, int shift) {
    if (on_key_down && key_code) {
        int code = key_code;
        guarded([&] { on_key_down(code, shift); });
        if (code == 0)
            return false;
    }
    if (on_key_press && key_ascii) {
        int ascii = key_ascii;
        guarded([&] { on_key_press(ascii); });
        if (ascii == 0)
            return false;
    }
    if (max_length_ > 0 && key_ascii >= 32 && text_.size() >= max_length_)
        return false;
    return true;
}

void TextBox::user_edited(const QString& widget_text) {
    if (applying_)
        return;
    QString text = widget_text;
    if (multi_line_)
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (text == text_)
        return;
    text_ = text;
    guarded(on_change);
}

// ---- ListBox -------------------------------------------------------------------------------------------

ListBox::ListBox(Control* parent, QString name)
    : Control(parent, std::move(name), new Hooked<QListWidget>(parent_widget(parent))) {
    auto* list = static_cast<QListWidget*>(widget());
    // The index is the highlighted entry, not the widget's current row: a click beside every entry clears
    // the highlight and leaves the current row, and focus coming in makes a row current without highlighting it.
    QObject::connect(list, &QListWidget::itemSelectionChanged, widget(), [this, list] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        const int row = selected.isEmpty() ? -1 : list->row(selected.front());
        if (row == index_)
            return;
        index_ = row;
        guarded(on_click);
    });
    // DblClick comes from the widget's own double-click forwarding, once per double click.
}

void ListBox::add_item(const QString& item) {
    items_.push_back(item);
    static_cast<QListWidget*>(widget())->addItem(item);
}

void ListBox::clear() {
    items_.clear();
    index_ = -1;
    auto* list = static_cast<QListWidget*>(widget());
    const bool was = list->blockSignals(true);
    list->clear();
    list->blockSignals(was);
}

int ListBox::index_at(double x, double y) const {
    const auto* list = static_cast<const QListWidget*>(widget());
    // Mouse events of a list come from its viewport, so the point is in the viewport's pixels.
    const QPoint p(int(x / scale_per_pixel_x()), int(y / scale_per_pixel_y()));
    const QModelIndex index = list->indexAt(p);
    return index.isValid() ? index.row() : -1;
}

void ListBox::set_list_index(int index) {
    if (index < -1 || index >= list_count())
        throw PropertyError();
    if (index == index_)
        return;
    index_ = index;
    auto* list = static_cast<QListWidget*>(widget());
    const bool was = list->blockSignals(true);
    list->setCurrentRow(index);
    list->blockSignals(was);
    if (on_click)
        on_click();
}

// ---- Slider --------------------------------------------------------------------------------------------

namespace {

QAbstractSlider* make_slider(Control* parent, Slider::Orientation o) {
    if (o == Slider::kVerticalScrollBar)
        return new Hooked<QScrollBar>(Qt::Vertical, parent_widget(parent));
    const Qt::Orientation q = o == Slider::kHorizontal ? Qt::Horizontal : Qt::Vertical;
    auto* s = new Hooked<QSlider>(q, parent_widget(parent));
    return s;
}

}  // namespace

Slider::Slider(Control* parent, QString name, int min, int max, int value, Orientation o)
    : Control(parent, std::move(name), make_slider(parent, o)), min_(min), max_(max), value_(value) {
    if (min > max || value < min || value > max)
        throw PropertyError();
    auto* s = static_cast<QAbstractSlider*>(widget());
    use_desktop_marks(s, Marks::handle);
    s->setRange(min, max);
    s->setValue(value);
    QObject::connect(s, &QAbstractSlider::valueChanged, widget(), [this](int v) { user_moved(v); });
}

void Slider::set_value(int value) {
    if (value < min_ || value > max_)
        throw PropertyError();
    if (value == value_)
        return;
    value_ = value;
    auto* s = static_cast<QAbstractSlider*>(widget());
    const bool was = s->blockSignals(true);
    s->setValue(value);
    s->blockSignals(was);
    if (on_change)
        on_change();
}

void Slider::set_range(int min, int max) {
    if (min > max)
        throw PropertyError();
    min_ = min;
    max_ = max;
    auto* s = static_cast<QAbstractSlider*>(widget());
    const bool was = s->blockSignals(true);
    s->setRange(min, max);
    s->blockSignals(was);
    if (value_ < min || value_ > max)
        set_value(value_ < min ? min : max);
}

void Slider::set_steps(int small_change, int large_change, int tick_every) {
    auto* s = static_cast<QAbstractSlider*>(widget());
    s->setSingleStep(small_change);
    s->setPageStep(large_change);
    if (auto* slider = qobject_cast<QSlider*>(s)) {
        slider->setTickInterval(tick_every);
        slider->setTickPosition(tick_every > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
    }
}

void Slider::user_moved(int value) {
    if (value == value_)
        return;
    value_ = value;
    guarded(on_change);
}

}  // namespace tk

// The toolkit's controls. Each control keeps its own state (geometry in twips, texts, values) and applies it
// to its Qt widget; nothing is read back from a widget except what the user typed or moved.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;

namespace tk {

using Colorref = std::uint32_t;  // 0x00BBGGRR

QColor to_qcolor(Colorref color);

// A property value the control does not accept ("Invalid property value"); raised only for program
// mistakes and loaders' bad data, never by the user's actions.
struct PropertyError : std::runtime_error {
    PropertyError() : std::runtime_error("Invalid property value") {}
};

// Font of a control: name and size in points.
struct FontSpec {
    QString name = QStringLiteral("MS Sans Serif");
    double size = 8.25;
    bool bold = false;
    bool italic = false;

    QFont to_qfont() const;  // pixel-sized at 15 twips per pixel, no antialiasing
};

enum class MouseButton { left = 1, right = 2, middle = 4 };

// Mouse pointer shapes by the toolkit's numbers.
enum class MousePointer { default_arrow = 0, arrow = 1, crosshair = 2, hourglass = 11 };

struct MouseEvent {
    int button = 1;     // MouseButton bits
    int shift = 0;      // 1 shift, 2 ctrl, 4 alt
    double x = 0, y = 0;  // in the control's scale (twips unless a picture box uses pixels)
};

// A control with a parent is owned by it (created with new, deleted with the parent).
class Control {
public:
    Control(Control* parent, QString name, QWidget* widget);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& name() const { return name_; }
    Control* parent() const { return parent_; }
    const std::vector<Control*>& children() const { return children_; }
    QWidget* widget() const { return widget_; }
    // The widget that children are placed on.
    virtual QWidget* client_widget() const { return widget_; }

    QString tag;

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    void move(double left, double top);
    void move(double left, double top, double width, double height);
    void set_left(double v) { move(v, top_, width_, height_); }
    void set_top(double v) { move(left_, v, width_, height_); }
    void set_width(double v) { move(left_, top_, v, height_); }
    void set_height(double v) { move(left_, top_, width_, v); }

    bool visible() const { return visible_; }
    virtual void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Whether the control is on the screen now: shown, in a window that is shown, not minimised and mapped
    // by the display (a window manager unmaps what it minimises or moves to another desktop).
    bool on_screen() const;
    bool enabled() const { return enabled_; }
    virtual void set_enabled(bool v);

    // Border style: 0 none, 1 single line. Only these two values are accepted.
    int border_style() const { return border_style_; }
    void set_border_style(int style);

    Colorref back_color() const { return back_color_; }
    virtual void set_back_color(Colorref c);
    Colorref fore_color() const { return fore_color_; }
    virtual void set_fore_color(Colorref c);
    const FontSpec& font() const { return font_; }
    virtual void set_font(const FontSpec& f);

    void zorder_front();
    void zorder_back();
    // Every mouse event of the program goes to this control until released.
    void grab_mouse();
    void release_mouse();
    void set_focus();
    bool has_focus() const;
    MousePointer mouse_pointer() const { return mouse_pointer_; }
    void set_mouse_pointer(MousePointer p);

    // Mouse events; any button presses, and the release goes to the pressed control.
    std::function<void(const MouseEvent&)> on_mouse_down, on_mouse_up, on_mouse_move;
    std::function<void()> on_click, on_dbl_click;

    // Scale factor from twips to this control's mouse and drawing coordinates.
    virtual double scale_per_pixel_x() const;
    virtual double scale_per_pixel_y() const;

    // Called by widgets; each runs a handler and keeps exceptions from crossing into Qt.
    void fire_mouse(int kind, int button, int shift, double px, double py);
    // For controls without a click of their own (pictures, labels): a left-button release over the control
    // that was pressed runs Click after MouseUp.
    bool click_on_release() const { return click_on_release_; }
    static void guarded(const std::function<void()>& handler);

protected:
    virtual void apply_geometry();
    virtual void apply_border();
    virtual void apply_colors();
    // A control that lets its parent show through stands on the parent's ground.
    virtual bool transparent() const { return false; }
    void set_click_on_release(bool on) { click_on_release_ = on; }

private:
    Control* parent_ = nullptr;
    QString name_;
    QWidget* widget_ = nullptr;
    std::vector<Control*> children_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    int border_style_ = 0;
    bool click_on_release_ = false;
    MousePointer mouse_pointer_ = MousePointer::default_arrow;
    Colorref back_color_ = 0x00C0C0C0;
    Colorref fore_color_ = 0x00000000;
    FontSpec font_;
};

// A plain container (panel, frame).
class Panel : public Control {
public:
    Panel(Control* parent, QString name);
    void set_caption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }
    void set_picture(const QImage& picture);
    const QImage& picture() const { return picture_; }

private:
    QString caption_;
    QImage picture_;
};

class Label : public Control {
public:
    enum Align { kLeft = 0, kRight = 1, kCenter = 2 };
    Label(Control* parent, QString name, QString caption = {});
    const QString& caption() const { return caption_; }
    void set_caption(const QString& caption);
    void set_alignment(Align a);
    void set_transparent(bool t);
    void set_font(const FontSpec& f) override;
    void set_fore_color(Colorref c) override;
    // The caption as drawn: broken into lines at its blanks to fit the label's width.
    QString shown_text() const;
    // Sizes itself to its caption in its font.
    bool auto_size() const { return auto_size_; }
    void set_auto_size(bool on);

protected:
    void apply_geometry() override;
    bool transparent() const override { return transparent_; }

private:
    void apply_caption();
    void fit_to_text();
    QString caption_;
    bool auto_size_ = false;
    bool transparent_ = true;
};

class CommandButton : public Control {
public:
    CommandButton(Control* parent, QString name, QString caption = {});
    const QString& caption() const { return caption_; }
    void set_caption(const QString& caption);
    void click();  // the user's press, or the program's

private:
    QString caption_;
};

// Click fires whenever the value changes, also when the program sets it.
class CheckBox : public Control {
public:
    CheckBox(Control* parent, QString name, QString caption = {});
    int value() const { return value_; }
    void set_value(int value);  // 0 unchecked, 1 checked
    const QString& caption() const { return caption_; }

protected:
    void apply_colors() override;

private:
    void user_toggled(bool checked);
    QString caption_;
    int value_ = 0;
};

// Option buttons with the same parent form one group. Click fires when one becomes selected, and when the
// user clicks the one already selected. An arrow key on an option moves to the next or previous option of the
// group and selects it, as a click does.
class OptionButton : public Control {
public:
    OptionButton(Control* parent, QString name, QString caption = {});
    bool value() const { return value_; }
    void set_value(bool value);
    const QString& caption() const { return caption_; }

protected:
    void apply_colors() override;

private:
    void select();
    void arrow_to(int step);
    QString caption_;
    bool value_ = false;
};

class TextBox : public Control {
public:
    TextBox(Control* parent, QString name, bool multi_line = false);
    // The text exactly as set (line ends CR LF); a single-line box turns line breaks into blanks (single_line.h).
    const QString& text() const { return text_; }
    // Sets the text; Change fires when it differs.
    void set_text(const QString& text);
    // The same as set_text(text() + piece), in time that does not grow with the text already shown.
    void append_text(const QString& piece);
    int max_length() const { return max_length_; }
    void set_max_length(int n) { max_length_ = n; }
    void set_locked(bool locked);
    void set_password_char(QChar c);
    // Caret to the end, so the newest line is in view.
    void scroll_to_end();
    // A typed key: code, set to 0 by the handler to discard it.
    std::function<void(int& key_ascii)> on_key_press;
    std::function<void(int& key_code, int shift)> on_key_down;
    std::function<void()> on_change;

    // For the widget: may a typed key go through? Runs the key handlers.
    bool accept_key(int key_code, int key_ascii, int shift);
    void user_edited(const QString& widget_text);

private:
    void apply_text();
    QString text_;
    int max_length_ = 0;  // 0 = no limit
    bool multi_line_;
    bool applying_ = false;
};

class ListBox : public Control {
public:
    ListBox(Control* parent, QString name);
    void add_item(const QString& item);
    void clear();
    int list_count() const { return int(items_.size()); }
    const QString& list(int index) const { return items_.at(std::size_t(index)); }
    // The highlighted entry; -1 when none is, as after a click beside every entry.
    int list_index() const { return index_; }
    void set_list_index(int index);  // -1 selects nothing; Click fires on a change
    const std::vector<QString>& items() const { return items_; }
    // The entry under a point of a mouse event (the control's scale), or -1.
    int index_at(double x, double y) const;

private:
    std::vector<QString> items_;
    int index_ = -1;
};

// A slider or scroll bar. Change and Scroll are one handler: it fires for every change of the value,
// whoever made it. A value outside min..max is refused with PropertyError.
class Slider : public Control {
public:
    // A scroll bar shows arrows and a thumb; its value grows downwards.
    enum Orientation { kHorizontal, kVertical, kVerticalScrollBar };
    Slider(Control* parent, QString name, int min, int max, int value, Orientation o = kHorizontal);
    int value() const { return value_; }
    void set_value(int value);
    int min() const { return min_; }
    int max() const { return max_; }
    void set_range(int min, int max);
    // Keyboard and click steps, and a tick mark every `tick_every` values (0: none).
    void set_steps(int small_change, int large_change, int tick_every);
    std::function<void()> on_change;

private:
    void user_moved(int value);
    int min_, max_, value_;
};
using ScrollBar = Slider;

}  // namespace tk

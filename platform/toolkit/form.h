// Top-level windows and their menus.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "control.h"

class QMenu;
class QMenuBar;
class QAction;

namespace tk {

class Form;

// One menu item or heading. Its check mark is written only by the program (a handler), never toggled by
// the toolkit when the item is chosen.
class MenuItem {
public:
    MenuItem(Form* form, MenuItem* parent, QString name, QString caption);
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const QString& name() const { return name_; }
    const QString& caption() const { return caption_; }
    void set_caption(const QString& caption);
    MenuItem* parent() const { return parent_; }
    const std::vector<MenuItem*>& children() const { return children_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool checked() const { return checked_; }
    void set_checked(bool on);
    bool visible() const { return visible_; }
    void set_visible(bool on);

    std::function<void()> on_click;
    // The user's choice (or a test's): runs Click when the item is enabled.
    void click();

private:
    friend class Form;
    void apply();
    Form* form_;
    MenuItem* parent_;
    QString name_, caption_;
    std::vector<MenuItem*> children_;
    bool enabled_ = true, checked_ = false, visible_ = true;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
};

// One row of a menu table: depth 0 is a heading in the bar, depth 1 its item, depth 2 a submenu item.
struct MenuSpec {
    int depth;
    const char* name;
    const char* caption;
    bool enabled = true;
    bool visible = true;  // pop-up menus are invisible headings
};

enum class FormBorder { none = 0, fixed_single = 1, sizable = 2, fixed_dialog = 3, fixed_tool = 4 };

// A form's width and height are the window's own area: the menu bar and the client area below it. The window
// manager's title bar and borders lie outside; they are its own and unknown until the window is framed, and
// windows that get the same frame and the same height still line up.
class Form : public Control {
public:
    explicit Form(QString name, QString caption = {});
    ~Form() override;

    QWidget* client_widget() const override { return client_; }
    const QString& caption() const { return caption_; }
    void set_caption(const QString& caption);
    FormBorder form_border() const { return form_border_; }
    void set_form_border(FormBorder b);
    void set_picture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    // Window layers and kinds. Each keeps the window's place and size and its visibility.
    bool topmost() const { return topmost_; }
    void set_topmost(bool on);
    bool in_taskbar() const { return in_taskbar_; }
    void set_in_taskbar(bool on);
    // Shows the window maximised over the screen's work area (a window without minimise and maximise boxes: in
    // the place and size of a maximised one).
    void show_maximized();
    // Raises the window above its siblings and gives it the keyboard; a minimised window is shown again.
    void bring_to_front();

    // "Unload" hides the window: window objects live until the program ends.
    void unload() { hide(); }
    void set_visible(bool v) override;
    // Closing by the user runs on_query_unload (when set) instead of hiding; the handler decides.
    std::function<void()> on_query_unload;
    // A window without a control box has no close box, and the user cannot close it by other means either
    // (the window manager's close key): such a close is refused before on_query_unload.
    bool control_box() const { return control_box_; }
    void set_control_box(bool on);
    void user_close();

    // Builds the menu bar (and the invisible pop-up headings) from a table. The first bar makes the form
    // taller by the bar's height, so the client area below it keeps its size.
    void build_menus(const std::vector<MenuSpec>& table);
    MenuItem* menu(const QString& name) const;
    const std::vector<MenuItem*>& menu_headings() const { return menus_; }
    double menu_height_twips() const;

protected:
    void apply_geometry() override;

private:
    friend class MenuItem;
    QWidget* client_ = nullptr;
    QMenuBar* bar_ = nullptr;
    QString caption_;
    QImage picture_;
    void apply_window_flags();
    void apply_window_type();
    bool titled_without_boxes() const;
    FormBorder form_border_ = FormBorder::sizable;
    bool control_box_ = true;
    bool topmost_ = false;
    bool in_taskbar_ = true;
    bool maximized_ = false;
    std::vector<MenuItem*> menus_;
    std::vector<MenuItem*> all_items_;
};

// While it lives, runs `handler` when the window of `control` leaves the screen: hidden, minimised, or no
// longer shown by the display (a window manager unmaps what it minimises or moves to another desktop).
class ScreenLeaveWatch {
public:
    ScreenLeaveWatch(const Control& control, std::function<void()> handler);
    ~ScreenLeaveWatch();
    ScreenLeaveWatch(const ScreenLeaveWatch&) = delete;
    ScreenLeaveWatch& operator=(const ScreenLeaveWatch&) = delete;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace tk

#include "form.h"

#include <QCloseEvent>
#include <QMenu>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "twips.h"
#include "widgets_p.h"
#include "window_kind_p.h"

namespace tk {

namespace {

class FormWidget : public detail::Hooked<QWidget> {
public:
    using Hooked<QWidget>::Hooked;
    Form* form = nullptr;
    std::function<void()> on_window_made;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (form)
            form->user_close();
    }
    bool event(QEvent* e) override {
        const bool done = Hooked<QWidget>::event(e);
        if (e->type() == QEvent::WinIdChange && on_window_made)
            on_window_made();
        return done;
    }
};

class ClientWidget : public detail::Hooked<QWidget> {
public:
    using Hooked<QWidget>::Hooked;
    const Form* form = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (form && !form->picture().isNull()) {
            QPainter p(this);
            p.drawImage(0, 0, form->picture());
        }
    }
};

}  // namespace

// ---- MenuItem ------------------------------------------------------------------------------------------

MenuItem::MenuItem(Form* form, MenuItem* parent, QString name, QString caption)
    : form_(form), parent_(parent), name_(std::move(name)), caption_(std::move(caption)) {
    if (parent_)
        parent_->children_.push_back(this);
}

MenuItem::~MenuItem() {
    for (MenuItem* child : children_)
        delete child;
}

void MenuItem::set_enabled(bool on) {
    enabled_ = on;
    apply();
}

void MenuItem::set_checked(bool on) {
    checked_ = on;
    apply();
}

void MenuItem::set_caption(const QString& caption) {
    caption_ = caption;
    if (menu_)
        menu_->setTitle(caption_);
    else if (action_)
        action_->setText(caption_);
}

void MenuItem::set_visible(bool on) {
    visible_ = on;
    apply();
}

void MenuItem::apply() {
    if (!action_)
        return;
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
}

void MenuItem::click() {
    if (!enabled_)
        return;
    // The toolkit never toggles the mark; only the handler writes it.
    apply();
    Control::guarded(on_click);
}

// ---- Form ----------------------------------------------------------------------------------------------

Form::Form(QString name, QString caption) : Control(nullptr, std::move(name), new FormWidget(nullptr)) {
    auto* frame = static_cast<FormWidget*>(widget());
    frame->form = this;
    frame->on_window_made = [this] { apply_window_type(); };
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* client = new ClientWidget(frame);
    client->form = this;
    client->owner = this;
    client->setMouseTracking(true);
    client_ = client;
    layout->addWidget(client_, 1);
    frame->setVisible(false);
    Control::set_visible(false);
    set_caption(caption);
}

Form::~Form() {
    for (MenuItem* item : menus_)
        delete item;
}

void Form::set_caption(const QString& caption) {
    caption_ = caption;
    widget()->setWindowTitle(caption);
}

void Form::set_form_border(FormBorder b) {
    form_border_ = b;
    apply_window_flags();
}

void Form::set_control_box(bool on) {
    control_box_ = on;
    apply_window_flags();
}

void Form::set_topmost(bool on) {
    topmost_ = on;
    apply_window_flags();
}

void Form::set_in_taskbar(bool on) {
    in_taskbar_ = on;
    apply_window_flags();
}

void Form::apply_window_flags() {
    Qt::WindowFlags flags = Qt::Window;
    switch (form_border_) {
    case FormBorder::none: flags |= Qt::FramelessWindowHint; break;
    case FormBorder::fixed_single:
    case FormBorder::fixed_dialog:
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case FormBorder::fixed_tool: flags = Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint; break;
    case FormBorder::sizable: break;
    }
    if (!control_box_ && form_border_ != FormBorder::none) {
        flags &= ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    }
    // A tool window has no task bar entry.
    if (!in_taskbar_ && form_border_ != FormBorder::fixed_tool)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    if (topmost_)
        flags |= Qt::WindowStaysOnTopHint;
    if (widget()->windowFlags() == flags)
        return;
    // Changing the flags of a shown window hides it; it comes back where it was.
    widget()->setWindowFlags(flags);
    apply_window_type();
    apply_geometry();
    widget()->setVisible(visible());
}

// The hints above ask for the boxes a form allows; a form with a title bar and neither box also says it is a
// toolbar. Written when the window is made and after every change of its flags. The close box stays where the
// window manager keeps it; a form without a control box refuses that close.
bool Form::titled_without_boxes() const {
    return form_border_ == FormBorder::fixed_tool ||
           (!control_box_ && (form_border_ == FormBorder::fixed_single || form_border_ == FormBorder::fixed_dialog));
}

void Form::apply_window_type() {
    if (titled_without_boxes())
        detail::declare_toolbar(widget());
}

// A window manager never maximises a toolbar: a titled window without boxes gets the place and size of a
// maximised window instead, its frame over the screen's work area.
void Form::show_maximized() {
    maximized_ = true;
    QWidget* w = widget();
    if (!titled_without_boxes()) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        Control::set_visible(true);
        w->showMaximized();
        return;
    }
    // Made, with its kind and a fixed size told, before its frame is asked for: a window the user can resize
    // gets a thicker frame.
    const QRect area = w->screen()->availableGeometry();
    w->setFixedSize(area.size());
    w->winId();
    apply_window_type();
    const QRect client = area.marginsRemoved(detail::frame_margins(w));
    w->setFixedSize(client.size());
    w->setGeometry(client);
    Control::set_visible(true);
}

void Form::bring_to_front() {
    // A minimised window can be neither raised nor given the keyboard: it is shown again first.
    if (widget()->isMinimized())
        widget()->setWindowState(widget()->windowState() & ~Qt::WindowMinimized);
    widget()->raise();
    widget()->activateWindow();
}

void Form::set_picture(const QImage& picture) {
    picture_ = picture;
    client_->update();
}

void Form::apply_geometry() {
    // A window is never smaller than one pixel; a form shrunk to nothing (a growing splash) shows as a dot.
    const int w = std::max(1, to_pixels_x(width())), h = std::max(1, to_pixels_y(height()));
    if (maximized_)
        return;  // the window manager owns the place and size of a maximised window
    widget()->move(to_pixels_x(left()), to_pixels_y(top()));
    if (form_border_ == FormBorder::sizable)
        widget()->resize(w, h);
    else
        widget()->setFixedSize(w, h);
}

void Form::set_visible(bool v) {
    if (!v)
        maximized_ = false;
    Control::set_visible(v);
}

void Form::user_close() {
    if (!control_box_)
        return;
    if (on_query_unload)
        guarded(on_query_unload);
    else
        unload();
}

void Form::build_menus(const std::vector<MenuSpec>& table) {
    const bool new_bar = !bar_;
    MenuItem* path[3] = {nullptr, nullptr, nullptr};
    for (const MenuSpec& row : table) {
        MenuItem* parent = row.depth > 0 ? path[row.depth - 1] : nullptr;
        auto* item = new MenuItem(this, parent, QString::fromUtf8(row.name), QString::fromUtf8(row.caption));
        item->enabled_ = row.enabled;
        item->visible_ = row.visible;
        if (!parent)
            menus_.push_back(item);
        all_items_.push_back(item);
        path[row.depth] = item;
    }
    if (!bar_) {
        bar_ = new QMenuBar(widget());
        // The bar keeps the desktop's colours; a form's own back and fore colours must not reach it (a black
        // form would otherwise draw black captions on a black bar).
        QPalette own = QApplication::palette(bar_);
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                own.setBrush(group, QPalette::ColorRole(role), own.brush(group, QPalette::ColorRole(role)));
        bar_->setPalette(own);
        bar_->setAutoFillBackground(true);
        static_cast<QVBoxLayout*>(widget()->layout())->setMenuBar(bar_);
    }
    // Qt objects: headings with children become menus; leaves become actions.
    std::function<void(MenuItem*, QWidget*)> realise = [&](MenuItem* item, QWidget* into) {
        if (!item->children_.empty()) {
            item->menu_ = new QMenu(item->caption_, into);
            item->action_ = item->menu_->menuAction();
            for (MenuItem* child : item->children_)
                realise(child, item->menu_);
        } else {
            item->action_ = new QAction(item->caption_, into);
            QObject::connect(item->action_, &QAction::triggered, into, [item](bool) { item->click(); });
        }
        into->addAction(item->action_);
        item->apply();
    };
    for (MenuItem* heading : menus_)
        if (!heading->action_ && heading->visible_)
            realise(heading, bar_);
    for (MenuItem* heading : menus_)
        if (!heading->action_)  // pop-up menus: never in the bar; shown through the dialogs
            heading->apply();
    // The bar stands above the client area, which keeps the size the form was laid out for: the form grows
    // by the bar, as a form's height counts its menu bar.
    if (new_bar)
        set_height(height() + menu_height_twips());
}

MenuItem* Form::menu(const QString& name) const {
    for (MenuItem* item : all_items_)
        if (item->name() == name)
            return item;
    return nullptr;
}

double Form::menu_height_twips() const {
    return bar_ ? to_twips_y(bar_->sizeHint().height()) : 0.0;
}

// ---- ScreenLeaveWatch ----------------------------------------------------------------------------------

// Each event is seen before the window handles it; the window's own state is already the new one then.
struct ScreenLeaveWatch::Filter final : QObject {
    Filter(QWindow* w, std::function<void()> h) : window(w), handler(std::move(h)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const bool left = (event->type() == QEvent::Expose && !window->isExposed()) ||
                          (event->type() == QEvent::WindowStateChange &&
                           (window->windowStates() & Qt::WindowMinimized)) ||
                          event->type() == QEvent::Hide;
        if (left)
            Control::guarded(handler);
        return false;
    }
    QPointer<QWindow> window;
    std::function<void()> handler;
};

ScreenLeaveWatch::ScreenLeaveWatch(const Control& control, std::function<void()> handler) {
    QWindow* window = control.widget()->window()->windowHandle();
    if (!window)
        return;  // never shown: nothing to leave
    filter_ = std::make_unique<Filter>(window, std::move(handler));
    window->installEventFilter(filter_.get());
}

ScreenLeaveWatch::~ScreenLeaveWatch() {
    if (filter_ && filter_->window)
        filter_->window->removeEventFilter(filter_.get());
}

}  // namespace tk

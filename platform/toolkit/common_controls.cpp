/*
 * Draws a status bar of numbered panels, a tab strip whose tabs wrap onto several rows, and a
 * timer that raises Tick. The status bar keeps its panels and paints them through a hook it
 * installs on a grey frame, so each setter only changes a panel and schedules a repaint. The tab
 * strip keeps the selected tab numbered from 1, while the inner TabRows widget keeps it from 0 and
 * reports left clicks through on_pick. TabRows sets out the rows for the strip's current pixel
 * width, and the row count it returns decides where the client area starts. The timer starts or
 * stops its QTimer after each change of interval or enabled state.
 */
#include "common_controls.h"

#include <QFrame>
#include <QPainter>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolTip>
#include <QTimer>

#include "twips.h"
#include "widgets_p.h"

namespace tk {

namespace {

// The frame only paints the grey ground; the panels are drawn by the hook that StatusBar installs.
class StatusWidget : public detail::Hooked<QFrame> {
public:
    using Hooked<QFrame>::Hooked;
    std::function<void(QPainter&)> draw;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        if (draw)
            draw(p);
    }
};

}  // namespace

StatusBar::StatusBar(Control* parent, QString name, int panels, const std::vector<double>& widths)
    : Control(parent, std::move(name), new StatusWidget(parent ? parent->client_widget() : nullptr)),
      panels_(std::size_t(panels)) {
    // Extra widths are ignored, and panels without a width keep 0, which draws no visible panel.
    for (std::size_t i = 0; i < panels_.size() && i < widths.size(); ++i)
        panels_[i].width = widths[i];
    // Panels are laid left to right, each as wide as its width in twips converted to pixels; a
    // panel shows its picture, centred vertically, or else its text, never both.
    static_cast<StatusWidget*>(widget())->draw = [this](QPainter& p) {
        int x = 0;
        const int h = to_pixels_y(height());
        for (const Panel& panel : panels_) {
            const int w = to_pixels_x(panel.width);
            p.setPen(QColor(0x80, 0x80, 0x80));
            // The outline is inset so it ends before the next panel: with x = 0 and w = 100 it
            // runs from pixel 1 to 98.
            p.drawRect(x + 1, 1, w - 3, h - 3);
            if (!panel.picture.isNull())
                p.drawImage(x + 3, (h - panel.picture.height()) / 2, panel.picture);
            else {
                p.setPen(Qt::black);
                p.drawText(QRect(x + 4, 0, w - 8, h), Qt::AlignVCenter | Qt::AlignLeft, panel.text);
            }
            x += w;
        }
    };
}

StatusBar::Panel& StatusBar::at(int index) {
    // Panels are numbered from 1, so 0 and anything past the count raise PropertyError.
    if (index < 1 || index > panel_count())
        throw PropertyError();
    return panels_[std::size_t(index - 1)];
}
const StatusBar::Panel& StatusBar::at(int index) const {
    if (index < 1 || index > panel_count())
        throw PropertyError();
    return panels_[std::size_t(index - 1)];
}

const QString& StatusBar::panel_text(int index) const { return at(index).text; }
void StatusBar::set_panel_text(int index, const QString& text) {
    at(index).text = text;
    widget()->update();
    // The callback runs on every set, even when the text is unchanged; a picture change has no
    // callback.
    if (on_panel_text_change)
        on_panel_text_change(index);
}
const QImage& StatusBar::panel_picture(int index) const { return at(index).picture; }
void StatusBar::set_panel_picture(int index, const QImage& picture) {
    at(index).picture = picture;
    widget()->update();
}
double StatusBar::panel_width(int index) const { return at(index).width; }

// ---- TabStrip ------------------------------------------------------------------------------------------

namespace detail {

// The row of tabs. Each tab is as wide as its caption; tabs that do not fit the strip's width go on to
// further rows, which are then stretched to the full width, so every caption is shown whole.
class TabRows : public QWidget {
public:
    TabRows(QWidget* parent, const std::vector<QString>& captions)
        : QWidget(parent), captions(captions), tips(captions.size()) {}

    std::vector<QString> captions;
    std::vector<QString> tips;
    int current = 0;
    int row_height = 1;
    std::function<void(int)> on_pick;

    // Lays the tabs out for a width; returns the number of rows.
    int lay_out(int width) {
        // The layout is greedy: a tab moves to a new row only when the current row already holds
        // one, so a tab wider than the strip sits alone on its row.
        const QFontMetrics fm(font());
        rects.assign(captions.size(), QRect());
        std::vector<std::vector<std::size_t>> rows(1);
        int x = 0;
        for (std::size_t i = 0; i < captions.size(); ++i) {
            const int w = fm.horizontalAdvance(captions[i]) + 2 * kPadding;
            if (x > 0 && x + w > width) {
                rows.emplace_back();
                x = 0;
            }
            rows.back().push_back(i);
            rects[i] = QRect(x, 0, w, row_height);
            x += w;
        }
        // The row of the selected tab lies next to the pages; the rows after it move to the top, in turn.
        std::size_t selected_row = 0;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t i : rows[r])
                if (int(i) == current)
                    selected_row = r;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::size_t line = (r + rows.size() - selected_row - 1) % rows.size();
            const int used = rects[rows[r].back()].right() + 1;
            // A single row is never stretched; wrapped rows share their spare width among their
            // tabs.
            const int spare = rows.size() > 1 ? std::max(0, width - used) : 0;
            int shift = 0;
            for (std::size_t k = 0; k < rows[r].size(); ++k) {
                QRect& rect = rects[rows[r][k]];
                // Differences of rounded shares always add up to the spare width: 10 spare pixels
                // over 3 tabs give 3, 3 and 4.
                const int extra = spare * int(k + 1) / int(rows[r].size()) - spare * int(k) / int(rows[r].size());
                rect = QRect(rect.left() + shift, int(line) * row_height, rect.width() + extra, row_height);
                shift += extra;
            }
        }
        // The width is kept so that set_current can lay out again, because the selected tab's row
        // decides the order of the rows.
        laid_width = width;
        update();
        return int(rows.size());
    }
    // A program choice moves the rows but does not call on_pick.
    void set_current(int index) {
        current = index;
        lay_out(laid_width);
    }
    QRect tab_rect(int index) const { return rects.at(std::size_t(index)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int pass = 0; pass < 2; ++pass)  // the selected tab last, over its neighbours
            for (std::size_t i = 0; i < captions.size(); ++i) {
                const bool selected = int(i) == current;
                // The first pass draws the unselected tabs, and the second draws the selected one,
                // so its shape covers its neighbours.
                if (selected != (pass == 1))
                    continue;
                QStyleOptionTab opt;
                opt.initFrom(this);
                opt.rect = rects[i];
                opt.text = captions[i];
                opt.shape = QTabBar::RoundedNorth;
                opt.position = QStyleOptionTab::Middle;
                if (selected)
                    opt.state |= QStyle::State_Selected;
                else
                    opt.state &= ~QStyle::State_Selected;
                style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, this);
                p.setPen(palette().color(QPalette::WindowText));
                p.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine, captions[i]);
            }
    }
    // A left click on a tab selects it and reports its index from 0; a click between or beside the
    // tabs does nothing.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(e->position().toPoint())) {
                set_current(int(i));
                if (on_pick)
                    on_pick(int(i));
                return;
            }
    }
    bool event(QEvent* e) override {
        // Over a tab with a tip, the tip is shown for that tab's area; anywhere else, any shown
        // tip is hidden and the event still counts as handled.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            for (std::size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains(help->pos()) && !tips[i].isEmpty()) {
                    QToolTip::showText(help->globalPos(), tips[i], this, rects[i]);
                    return true;
                }
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        return QWidget::event(e);
    }

private:
    // Added on each side of the caption's width.
    static constexpr int kPadding = 6;
    std::vector<QRect> rects;
    int laid_width = 0;
};

}  // namespace detail

TabStrip::TabStrip(Control* parent, QString name, const std::vector<QString>& captions)
    : Control(parent, std::move(name), new detail::Hooked<QFrame>(parent ? parent->client_widget() : nullptr)),
      captions_(captions) {
    set_border_style(1);
    // The rows are a child of the strip's frame, at its top left corner.
    tabs_ = new detail::TabRows(widget(), captions_);
    tabs_->setFont(font().to_qfont());
    tabs_->move(0, 0);
    tabs_->show();
    // A click on the tab that is already selected raises no Click; any other tab becomes
    // selected_, numbered from 1.
    tabs_->on_pick = [this](int i) {
        if (i + 1 == selected_)
            return;
        selected_ = i + 1;
        guarded(on_click);
    };
    apply_geometry();
}

void TabStrip::select(int index) {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    // A program choice raises Click only on a change, and it calls the handler without guarded.
    if (index == selected_)
        return;
    selected_ = index;
    tabs_->set_current(index - 1);
    if (on_click)
        on_click();
}

void TabStrip::set_tab_tip(int index, const QString& tip) {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    tabs_->tips[std::size_t(index - 1)] = tip;
}

QString TabStrip::tab_tip(int index) const {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    return tabs_->tips[std::size_t(index - 1)];
}

QRect TabStrip::tab_rect(int index) const {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    return tabs_->tab_rect(index - 1);
}

void TabStrip::set_font(const FontSpec& f) {
    Control::set_font(f);
    tabs_->setFont(f.to_qfont());
    apply_geometry();
}

void TabStrip::apply_geometry() {
    Control::apply_geometry();
    // Returns early while tabs_ is still null.
    if (!tabs_)
        return;
    tabs_->row_height = to_pixels_y(kTabRowTwips);
    const int width = to_pixels_x(this->width());
    // The rows are laid out for the strip's width in pixels, and the row count sets both the rows'
    // height and client_top.
    rows_ = tabs_->lay_out(width);
    tabs_->setGeometry(0, 0, width, rows_ * tabs_->row_height);
}

// The client area lies below the rows of tabs, inside the strip's edge.
double TabStrip::client_left() const { return left() + kEdgeTwips; }
// With two rows of tabs, the client area starts 690 twips below the strip's top.
double TabStrip::client_top() const { return top() + rows_ * kTabRowTwips; }
double TabStrip::client_width() const { return std::max(0.0, width() - 2 * kEdgeTwips); }
// The rows and the bottom edge are taken off, and the result is clamped so it is never negative.
double TabStrip::client_height() const { return std::max(0.0, height() - rows_ * kTabRowTwips - kEdgeTwips); }

// ---- Timer ---------------------------------------------------------------------------------------------

Timer::Timer(QString name, int interval_ms, bool enabled)
    : name_(std::move(name)), interval_(interval_ms), enabled_(enabled), timer_(new QTimer) {
    // Ticks aim at the exact interval rather than being coalesced with other timers.
    timer_->setTimerType(Qt::PreciseTimer);
    // The connection lives on timer_ itself, so deleting it in the destructor ends the ticks;
    // guarded keeps handler exceptions inside the event loop.
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Control::guarded(on_tick); });
    apply();
}

Timer::~Timer() { delete timer_; }

void Timer::set_interval(int ms) {
    // A negative interval raises PropertyError; 0 is accepted and turns the timer off.
    if (ms < 0)
        throw PropertyError();
    interval_ = ms;
    apply();
}

void Timer::set_enabled(bool on) {
    enabled_ = on;
    apply();
}

// Runs after every change; start restarts the countdown from the full interval.
void Timer::apply() {
    // An interval of 0 means the timer is off.
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

}  // namespace tk

#include "common_controls.h"

#include <QFrame>
#include <QPainter>
#include <QTabBar>
#include <QTimer>

#include "twips.h"
#include "widgets_p.h"

namespace tk {

namespace {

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
    for (std::size_t i = 0; i < panels_.size() && i < widths.size(); ++i)
        panels_[i].width = widths[i];
    static_cast<StatusWidget*>(widget())->draw = [this](QPainter& p) {
        int x = 0;
        const int h = to_pixels_y(height());
        for (const Panel& panel : panels_) {
            const int w = to_pixels_x(panel.width);
            p.setPen(QColor(0x80, 0x80, 0x80));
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

TabStrip::TabStrip(Control* parent, QString name, const std::vector<QString>& captions)
    : Control(parent, std::move(name), new detail::Hooked<QFrame>(parent ? parent->client_widget() : nullptr)),
      captions_(captions) {
    set_border_style(1);
    auto* bar = new QTabBar(widget());
    for (const QString& c : captions_)
        bar->addTab(c);
    // Every tab stays in sight and clickable: a caption too long for the strip is shortened instead.
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideRight);
    bar->setExpanding(true);
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 3px; margin: 0px; min-width: 0px; }"));
    bar->move(0, 0);
    bar->show();
    QObject::connect(bar, &QTabBar::currentChanged, widget(), [this](int i) {
        if (i + 1 == selected_)
            return;
        selected_ = i + 1;
        guarded(on_click);
    });
}

void TabStrip::select(int index) {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    if (index == selected_)
        return;
    selected_ = index;
    auto* bar = widget()->findChild<QTabBar*>();
    const bool was = bar->blockSignals(true);
    bar->setCurrentIndex(index - 1);
    bar->blockSignals(was);
    if (on_click)
        on_click();
}

void TabStrip::set_tab_tip(int index, const QString& tip) {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    widget()->findChild<QTabBar*>()->setTabToolTip(index - 1, tip);
}

QString TabStrip::tab_tip(int index) const {
    if (index < 1 || index > tab_count())
        throw PropertyError();
    return widget()->findChild<QTabBar*>()->tabToolTip(index - 1);
}

// The tab row carries its own style sheet, which stops the font from coming down from the strip.
void TabStrip::set_font(const FontSpec& f) {
    Control::set_font(f);
    widget()->findChild<QTabBar*>()->setFont(f.to_qfont());
}

void TabStrip::apply_geometry() {
    Control::apply_geometry();
    if (auto* bar = widget()->findChild<QTabBar*>())
        bar->setGeometry(0, 0, to_pixels_x(width()), to_pixels_y(kTabRowTwips));
}

// The client area lies below the row of tabs, inside the strip's edge.
double TabStrip::client_left() const { return left() + kEdgeTwips; }
double TabStrip::client_top() const { return top() + kTabRowTwips; }
double TabStrip::client_width() const { return std::max(0.0, width() - 2 * kEdgeTwips); }
double TabStrip::client_height() const { return std::max(0.0, height() - kTabRowTwips - kEdgeTwips); }

// ---- Timer ---------------------------------------------------------------------------------------------

Timer::Timer(QString name, int interval_ms, bool enabled)
    : name_(std::move(name)), interval_(interval_ms), enabled_(enabled), timer_(new QTimer) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Control::guarded(on_tick); });
    apply();
}

Timer::~Timer() { delete timer_; }

void Timer::set_interval(int ms) {
    if (ms < 0)
        throw PropertyError();
    interval_ = ms;
    apply();
}

void Timer::set_enabled(bool on) {
    enabled_ = on;
    apply();
}

void Timer::apply() {
    // An interval of 0 means the timer is off.
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

}  // namespace tk

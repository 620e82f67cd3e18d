// The status bar with numbered panels, the tab strip and the timer.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "control.h"

class QTimer;

namespace tk {

namespace detail {
class TabRows;
}

// Panels are numbered from 1; each shows a text or a picture.
class StatusBar : public Control {
public:
    StatusBar(Control* parent, QString name, int panels, const std::vector<double>& widths_twips);
    int panel_count() const { return int(panels_.size()); }
    const QString& panel_text(int index) const;
    void set_panel_text(int index, const QString& text);
    const QImage& panel_picture(int index) const;
    void set_panel_picture(int index, const QImage& picture);
    double panel_width(int index) const;
    // Runs after every change of a panel's text, with the panel's index.
    std::function<void(int index)> on_panel_text_change;

private:
    struct Panel {
        QString text;
        QImage picture;
        double width = 0;
    };
    Panel& at(int index);
    const Panel& at(int index) const;
    std::vector<Panel> panels_;
};

// Tabs numbered from 1. The client area is where the pages go, in the parent's twips.
class TabStrip : public Control {
public:
    TabStrip(Control* parent, QString name, const std::vector<QString>& captions);
    int tab_count() const { return int(captions_.size()); }
    int selected() const { return selected_; }
    void select(int index);  // Click fires on a change
    // The tool tip of tab `index` (from 1).
    void set_tab_tip(int index, const QString& tip);
    QString tab_tip(int index) const;
    // Where tab `index` (from 1) lies, in pixels of the strip.
    QRect tab_rect(int index) const;
    // Rows of tabs: more than one when the captions do not fit side by side.
    int tab_rows() const { return rows_; }
    void set_font(const FontSpec& f) override;
    double client_left() const;
    double client_top() const;
    double client_width() const;
    double client_height() const;

    static constexpr double kTabRowTwips = 345;
    static constexpr double kEdgeTwips = 30;

protected:
    void apply_geometry() override;

private:
    std::vector<QString> captions_;
    detail::TabRows* tabs_ = nullptr;
    int rows_ = 1;
    int selected_ = 1;
};

class Timer {
public:
    explicit Timer(QString name, int interval_ms = 0, bool enabled = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const QString& name() const { return name_; }
    int interval() const { return interval_; }
    void set_interval(int ms);
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    std::function<void()> on_tick;

private:
    void apply();
    QString name_;
    int interval_;
    bool enabled_;
    QTimer* timer_;
};

}  // namespace tk

// The update interval: the Frequency page's hours, minutes and seconds sliders and the waiting text.
#include "toolbar.h"
#include "velmira.h"

namespace vp {

namespace {

// Two digits: "05", "59", "99".
QString two_digits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The sliders are the only store of the three parts; the interval is derived from all three each time.
void recompute_interval(toolbar& t) {
    t.vm.st.schedule.update_interval = std::int32_t(t.slider1->value()) + 60 * std::int32_t(t.Slider2->value()) +
                                       3600 * std::int32_t(t.Slider3->value());
}

}  // namespace

void toolbar::scr1() {
    updf->set_caption(two_digits(slider1->value()));
    recompute_interval(*this);
}

void toolbar::scr2() {
    updm->set_caption(two_digits(Slider2->value()));
    recompute_interval(*this);
}

void toolbar::scr3() {
    updh->set_caption(two_digits(Slider3->value()));
    recompute_interval(*this);
}

// A slider's Change and Scroll are one event.
void toolbar::slider1_Change() { scr1(); }
void toolbar::Slider2_Change() { scr2(); }
void toolbar::Slider3_Change() { scr3(); }

// Built from the sliders, not from update_interval.
void velmira::show_waiting() {
    if (st.schedule.update_interval <= 0) {
        set_status_text(QStringLiteral("Preparing new image"));
        return;
    }
    set_status_text(QStringLiteral("Waiting ") + two_digits(toolbar->Slider3->value()) + QLatin1Char(':') +
                    two_digits(toolbar->Slider2->value()) + QLatin1Char(':') +
                    two_digits(toolbar->slider1->value()));
}

}  // namespace vp

// The autopilot: the palette's arming box and time controls, and the main loop's clock check that starts a
// run at the on time and ends it at the off time.
#include <QDateTime>

#include "clock.h"
#include "dialogs.h"
#include "sound.h"
#include "velmira.h"

namespace vp {

namespace {

// Hour and minute as the clock check compares them: the trimmed hour caption, ":", the minute in two digits.
QString time_prefix(const tk::Label* hour, const tk::Label* minute) {
    const QString m = minute->caption().trimmed();
    const QString value = QString::number(m.toInt());
    return hour->caption().trimmed() + QLatin1Char(':') + (value.size() < 2 ? QLatin1Char('0') + value : m);
}

bool matches(const QString& now, const QString& prefix, bool am, bool pm) {
    if (!now.startsWith(prefix))
        return false;
    return (am && now.endsWith(QLatin1String("AM"))) || (pm && now.endsWith(QLatin1String("PM")));
}

// The minute of the day (0 to 1439) that the hour and minute captions and the AM/PM boxes name.
int minute_of_day(const tk::Label* hour, const tk::Label* minute, bool pm) {
    return (hour->caption().trimmed().toInt() % 12) * 60 + minute->caption().trimmed().toInt() + (pm ? 720 : 0);
}

// Whether the start of `minute` (of the day) lies after `last` and no later than `now`.
bool minute_started_between(const QDateTime& last, const QDateTime& now, int minute) {
    const qint64 gap = last.secsTo(now);
    if (gap <= 0)
        return false;
    if (gap >= 86400)
        return true;
    const qint64 target = qint64(minute) * 60;
    qint64 from = last.time().msecsSinceStartOfDay() / 1000;
    qint64 to = from + gap;
    if (target > from && target <= to)
        return true;
    return target + 86400 > from && target + 86400 <= to;
}

}  // namespace

QString velmira::autopilot_time_text(const QTime& t) {
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

void toolbar::auto_on_Click() {
    const std::initializer_list<tk::Control*> time_controls{on_h,     on_m,     off_h,    off_m, VScroll1, VScroll2,
                                                            VScroll3, VScroll4, on_a,     on_p,  off_a,    off_p};
    vm.autopilot_last_check.reset();
    if (auto_on->value() == 1) {
        const transfer_settings& t = vm.st.transfer;
        // The same test in every mode, Intranet included.
        if (t.hostaddr.size() < 4 || t.destpath.isEmpty() || t.username.isEmpty() || t.password.isEmpty()) {
            vm.services.sound->beep();
            vm.services.dialogs->msgbox(QStringLiteral("Please complete server options first."), tk::kInformation,
                                        QStringLiteral("Velmira Autopilot Notice"));
            auto_on->set_value(0);  // runs this handler again, which disarms
            return;
        }
        for (tk::Control* c : time_controls)
            c->set_enabled(true);
        vm.st.schedule.auto_armed = true;
        // The first check looks back to this moment: an off minute that passes before it (armed during a long
        // countdown) still ends the run.
        vm.autopilot_last_check = QDateTime(vm.services.clock->date(), vm.services.clock->time_of_day());
        vm.status->set_panel_picture(panel_autopilot, vm.pics.autopicen);
        return;
    }
    for (tk::Control* c : time_controls)
        c->set_enabled(false);
    vm.st.schedule.auto_armed = false;
    vm.status->set_panel_picture(panel_autopilot, vm.pics.autopicoff);
}

void toolbar::init_autopilot_page() {
    const std::pair<tk::ScrollBar*, tk::Label*> scrolls[] = {
        {VScroll1, on_h}, {VScroll2, on_m}, {VScroll3, off_h}, {VScroll4, off_m}};
    for (const auto& [bar, label] : scrolls)
        bar->on_change = [bar, label] { label->set_caption(QStringLiteral(" %1").arg(bar->value())); };
    // One box of each pair is always checked; the program's changes raise the other box's Click, which finds
    // the pair consistent.
    const std::pair<tk::CheckBox*, tk::CheckBox*> pairs[] = {{on_a, on_p}, {on_p, on_a}, {off_a, off_p}, {off_p, off_a}};
    for (const auto& [box, other] : pairs)
        box->on_click = [box, other] { other->set_value(box->value() == 1 ? 0 : 1); };
}

void velmira::autopilot_check() {
    const QDateTime now(services.clock->date(), services.clock->time_of_day());
    const QString time_text = autopilot_time_text(now.time());
    const vp::toolbar& t = *toolbar;
    bool flag = false;
    if (menu("menu_run")->enabled()) {
        flag = matches(time_text, time_prefix(t.on_h, t.on_m), t.on_a->value() == 1, t.on_p->value() == 1);
        if (flag) {
            status->set_panel_picture(panel_autopilot, pics.autopicon);
            statusupd(QStringLiteral("SYS: Autopilot activated"));
            if (st.audio.sfx_on)
                services.sound->play_async((st.app.app_path + QStringLiteral("autopon.wav")).toStdString());
            menu_run_Click();
        }
    }
    if (!menu("menu_run")->enabled() && !flag) {
        const bool pm = t.off_p->value() == 1;
        // A turn holds the whole countdown, so the off minute may have gone by between two checks.
        const bool off = matches(time_text, time_prefix(t.off_h, t.off_m), t.off_a->value() == 1, pm) ||
                         (autopilot_last_check &&
                          minute_started_between(*autopilot_last_check, now, minute_of_day(t.off_h, t.off_m, pm)));
        if (off) {
            st.run.running = false;
            statusupd(QStringLiteral("SYS: Autopilot waiting"));
            status->set_panel_picture(panel_autopilot, pics.autopicen);
            if (st.audio.sfx_on)
                services.sound->play_async((st.app.app_path + QStringLiteral("autopoff.wav")).toStdString());
            finish_run();
        }
    }
    autopilot_last_check = now;
}

}  // namespace vp

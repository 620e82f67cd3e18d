/*
 * Formats a clock's time of day and date as text, and provides the real and test clocks. Clock's
 * text methods build on time_of_day, date and locale. locale_time_text takes the locale's long
 * time format, removes its time zone and rewrites day periods through shown_time_format, then
 * falls back to 24-hour text when no seconds remain. SystemClock reads the steady clock and Qt's
 * current time and date; FakeClock keeps its own values.
 */
#include "clock.h"

#include <QElapsedTimer>

#include <chrono>

namespace tk {

double Clock::seconds_since_midnight() const {
    // Milliseconds since midnight become seconds, so half a second past one o'clock gives 3600.5.
    return time_of_day().msecsSinceStartOfDay() / 1000.0;
}
QString Clock::time_text() const { return locale_time_text(locale(), time_of_day()); }
QString Clock::time_text_24h() const { return tk::time_text_24h(time_of_day()); }
QString Clock::date_text() const { return tk::date_text(date()); }

QString system_time_text(const QTime& time) { return locale_time_text(QLocale::system(), time); }

QString locale_time_text(const QLocale& locale, const QTime& time) {
    // The long format carries the seconds; the zone would stand on every stamp and log line.
    QString format = shown_time_format(locale.timeFormat(QLocale::LongFormat));
    if (!format.contains(QLatin1Char('s')))
        format = QStringLiteral("HH:mm:ss");
    return locale.toString(time, format).trimmed();
}

QString shown_time_format(const QString& format) {
    const auto separator = [](QChar c) { return c.isSpace() || c == QLatin1Char(','); };
    // Day periods ("B" flexible, "b" with noon and midnight) are letters Qt would print as they stand.
    const auto day_period = [](QChar c) { return c == QLatin1Char('B') || c == QLatin1Char('b'); };
    const QString am_pm = QStringLiteral("AP");
    QString out = format;
    bool quoted = false;  // text in single quotes is literal
    // Each run of "t" is cut out, together with any brackets around it and the separators before
    // it; a run at the start takes the separators after it instead. "h:mm:ss AP t" becomes
    // "h:mm:ss AP" and "t h:mm" becomes "h:mm".
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted)
            continue;
        if (day_period(out[i])) {
            // The locale's AM/PM text tells morning from afternoon, and turns "h" to the 12-hour count that
            // goes with a day period.
            qsizetype end = i;
            while (end < out.size() && day_period(out[end]))
                ++end;
            out.replace(i, end - i, am_pm);
            // This skips past the inserted "AP" so it is not scanned again.
            i += am_pm.size() - 1;
            continue;
        }
        if (out[i] != QLatin1Char('t'))
            continue;
        qsizetype begin = i, end = i;
        while (end < out.size() && out[end] == QLatin1Char('t'))
            ++end;
        if (begin > 0 && end < out.size() &&
            ((out[begin - 1] == QLatin1Char('(') && out[end] == QLatin1Char(')')) ||
             (out[begin - 1] == QLatin1Char('[') && out[end] == QLatin1Char(']')))) {
            --begin;
            ++end;
        }
        qsizetype lead = begin;
        while (lead > 0 && separator(out[lead - 1]))
            --lead;
        if (lead > 0) {
            begin = lead;
        } else {
            begin = 0;
            while (end < out.size() && separator(out[end]))
                ++end;
        }
        out.remove(begin, end - begin);
        // After the loop's increment, the next character examined is the one now at begin.
        i = begin - 1;
    }
    return out;
}

QString time_text_24h(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString date_text(const QDate& date) { return date.toString(QStringLiteral("MM-dd-yyyy")); }

SystemClock::SystemClock() = default;

double SystemClock::monotonic() const {
    using namespace std::chrono;
    // The result is seconds since the steady clock's unspecified epoch, so only differences
    // between readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
QTime SystemClock::time_of_day() const { return QTime::currentTime(); }
QDate SystemClock::date() const { return QDate::currentDate(); }

double FakeClock::monotonic() const {
    // Each read is counted and then moves the fake time on by auto_step_, so code that reads the
    // clock in a loop sees time pass.
    ++reads_;
    const double now = mono_;
    mono_ += auto_step_;
    return now;
}

void FakeClock::advance(double secs) {
    mono_ += secs;
    const QTime before = time_;
    time_ = time_.addMSecs(int(secs * 1000.0));
    // A step past midnight wraps the time of day, and the date then moves on one day: 23:59:59
    // advanced by 2 s becomes 00:00:01 of the next day.
    if (time_ < before)
        date_ = date_.addDays(1);
}

}  // namespace tk

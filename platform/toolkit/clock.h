// Clocks: monotonic seconds for measuring, the time of day and the date for display.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace tk {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a clock that never jumps (not affected by midnight or clock changes).
    virtual double monotonic() const = 0;
    virtual QTime time_of_day() const = 0;
    virtual QDate date() const = 0;
    // The regional settings the time text follows.
    virtual QLocale locale() const { return QLocale::system(); }

    // Seconds since midnight, with fractions.
    double seconds_since_midnight() const;
    // The time of day in the system's regional format, with seconds, trimmed.
    QString time_text() const;
    // 24-hour "HH:MM:SS".
    QString time_text_24h() const;
    // "MM-DD-YYYY".
    QString date_text() const;
};

QString system_time_text(const QTime& time);
// The time of day in `locale`'s long format (with seconds) without its time-zone field.
QString locale_time_text(const QLocale& locale, const QTime& time);
// A locale's time format as it is shown: without its zone field ("t"), the brackets around it and the
// separator that leads to it (the one after it when the zone comes first), so "H:mm:ss (t)" and
// "h:mm:ss AP, t" end at the seconds or AM/PM and "t HH:mm:ss" starts with the hour; a day period ("B",
// "b"), which Qt does not know, becomes the locale's AM/PM ("AP"), so "Bh:mm:ss" tells 03:57 from 15:57.
QString shown_time_format(const QString& format);
QString time_text_24h(const QTime& time);
QString date_text(const QDate& date);

class SystemClock : public Clock {
public:
    SystemClock();
    double monotonic() const override;
    QTime time_of_day() const override;
    QDate date() const override;
};

// A settable clock for tests. Each read of monotonic() may advance it by a fixed step, so loops that wait
// on it finish without real time passing.
class FakeClock : public Clock {
public:
    double monotonic() const override;
    QTime time_of_day() const override { return time_; }
    QDate date() const override { return date_; }
    QLocale locale() const override { return locale_; }

    void set_monotonic(double secs) { mono_ = secs; }
    void advance(double secs);  // moves the monotonic clock and the time of day (wrapping at midnight)
    void set_auto_advance(double step) { auto_step_ = step; }
    void set_time_of_day(const QTime& time) { time_ = time; }
    void set_date(const QDate& date) { date_ = date; }
    void set_locale(const QLocale& locale) { locale_ = locale; }
    int monotonic_reads() const { return reads_; }

private:
    mutable double mono_ = 1000.0;
    mutable int reads_ = 0;
    double auto_step_ = 0.0;
    QTime time_{12, 0, 0};
    QDate date_{2024, 1, 2};
    QLocale locale_ = QLocale::system();
};

}  // namespace tk

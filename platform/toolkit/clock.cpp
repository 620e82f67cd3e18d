#include "clock.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <chrono>

namespace tk {

double Clock::seconds_since_midnight() const {
    return time_of_day().msecsSinceStartOfDay() / 1000.0;
}
QString Clock::time_text() const { return system_time_text(time_of_day()); }
QString Clock::time_text_24h() const { return tk::time_text_24h(time_of_day()); }
QString Clock::date_text() const { return tk::date_text(date()); }

QString system_time_text(const QTime& time) {
    // The long format carries the seconds; the time-zone field is dropped.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    if (!format.contains(QLatin1Char('s')))
        format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(time, format).trimmed();
}

QString time_text_24h(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString date_text(const QDate& date) { return date.toString(QStringLiteral("MM-dd-yyyy")); }

SystemClock::SystemClock() = default;

double SystemClock::monotonic() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
QTime SystemClock::time_of_day() const { return QTime::currentTime(); }
QDate SystemClock::date() const { return QDate::currentDate(); }

double FakeClock::monotonic() const {
    ++reads_;
    const double now = mono_;
    mono_ += auto_step_;
    return now;
}

void FakeClock::advance(double secs) {
    mono_ += secs;
    const QTime before = time_;
    time_ = time_.addMSecs(int(secs * 1000.0));
    if (time_ < before)
        date_ = date_.addDays(1);
}

}  // namespace tk

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

#include "clock.h"
#include "common_controls.h"
#include "dialogs.h"
#include "program_end.h"
#include "pump.h"

namespace {

TEST(Wait, ZeroSecondsPumpsOnce) {
    tk::FakeClock clock;  // never advances: only the mandatory pump can run the posted event
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    tk::wait(clock, 0.0);
    EXPECT_TRUE(ran);
}

TEST(Wait, MeasuresOnTheMonotonicClockAcrossMidnight) {
    tk::FakeClock clock;
    clock.set_time_of_day(QTime(23, 59, 59, 500));
    clock.set_auto_advance(0.25);  // each read moves the monotonic clock only, like real time passing
    const double start = clock.monotonic();
    tk::wait(clock, 2.0);
    const double waited = clock.monotonic() - start - 0.25;
    EXPECT_GE(waited, 2.0);
    EXPECT_LE(waited, 2.5);
}

TEST(Wait, RealClockWaitsAtLeastTheTime) {
    tk::SystemClock clock;
    const auto start = std::chrono::steady_clock::now();
    tk::wait(clock, 0.15);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.15);
}

TEST(Wait, KeepsPumpingUntilTheTimeHasPassed) {
    // Time passes only when the timer runs, so the wait can end only by pumping it again and again; counting
    // ticks against a real clock would depend on how busy the machine is.
    tk::FakeClock clock;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        clock.advance(0.05);
    });
    timer.start(1);
    tk::wait(clock, 0.15);
    EXPECT_GE(ticks, 3);
}

TEST(Wait, PumpWaitIsBoundedWithoutEvents) {
    const auto start = std::chrono::steady_clock::now();
    tk::pump_wait(20);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 5.0);  // returns at its bound rather than blocking for good
}

// The program's loop runs inside a handler of Qt's event loop and never returns to it, so deleteLater() takes
// effect there only through run_deferred_deletes(): for objects let go by the loop itself and by handlers its
// pumps ran. A handler's own pumps still leave alone what that handler let go.
TEST(DeferredDeletes, RunFromALoopThatNeverReturnsToQt) {
    QEventLoop qt_loop;
    QPointer<QObject> by_loop, by_handler, by_pumping_handler;
    bool alive_in_its_handler = false;
    QTimer::singleShot(0, [&] {
        by_loop = new QObject;
        by_handler = new QObject;
        by_pumping_handler = new QObject;
        by_loop->deleteLater();
        QTimer::singleShot(0, [&] { by_handler->deleteLater(); });
        QTimer::singleShot(0, [&] {
            by_pumping_handler->deleteLater();
            for (int i = 0; i < 5; ++i)
                tk::pump();
            alive_in_its_handler = !by_pumping_handler.isNull();
        });
        for (int i = 0; i < 20; ++i)
            tk::pump();
        tk::run_deferred_deletes();
        qt_loop.quit();
    });
    qt_loop.exec();
    EXPECT_TRUE(alive_in_its_handler);
    EXPECT_TRUE(by_loop.isNull());
    EXPECT_TRUE(by_handler.isNull());
    EXPECT_TRUE(by_pumping_handler.isNull());
}

TEST(ClockTexts, Formats) {
    EXPECT_EQ(tk::time_text_24h(QTime(7, 5, 9)), "07:05:09");
    EXPECT_EQ(tk::time_text_24h(QTime(23, 59, 1)), "23:59:01");
    EXPECT_EQ(tk::date_text(QDate(2024, 3, 7)), "03-07-2024");
    const QString system = tk::system_time_text(QTime(13, 4, 56));
    EXPECT_TRUE(system.contains("56")) << system.toStdString();  // the seconds are shown
    EXPECT_EQ(system, system.trimmed());
}

TEST(ClockTexts, TheZoneFieldLeavesAndDayPeriodsBecomeAmPm) {
    struct Case {
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},
        {"H:mm:ss (t)", "H:mm:ss"},
        {"h:mm:ss AP, t", "h:mm:ss AP"},
        {"APh:mm:ss [t]", "APh:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"t APh:mm:ss", "APh:mm:ss"},
        {"HH:mm:ss tttt", "HH:mm:ss"},
        {"h:mm (t) ss", "h:mm ss"},
        {"h:mm, t, ss", "h:mm, ss"},
        {"'Klock' H.mm:ss (t)", "'Klock' H.mm:ss"},
        {"H:mm:ss '\u0447'. t", "H:mm:ss '\u0447'."},  // the dot belongs to the abbreviation
        {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' ss 's'"},
        {"H 'tt' mm:ss t", "H 'tt' mm:ss"},  // quoted letters are text
        {"HH:mm:ss", "HH:mm:ss"},
        {"Bh:mm:ss [t]", "APh:mm:ss"},
        {"h:mm:ss BBBB", "h:mm:ss AP"},
        {"h:mm:ss b", "h:mm:ss AP"},
        {"h 'B' mm:ss B", "h 'B' mm:ss AP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tk::shown_time_format(QString::fromUtf8(c.format)).toStdString(), c.shown) << c.format;
}

TEST(ClockTexts, LocalesGiveTheBareTimeWithMorningAndAfternoonApart) {
    struct Case {
        const char* locale;
        QTime time;
        const char* text;
    };
    const Case cases[] = {
        {"es_ES", QTime(9, 5, 7), "9:05:07"},
        {"ca_ES", QTime(9, 5, 7), "9:05:07"},
        {"eu_ES", QTime(9, 5, 7), "09:05:07"},
        {"hr_HR", QTime(9, 5, 7), "09:05:07"},
        {"be_BY", QTime(9, 5, 7), "09:05:07"},
        {"en_US", QTime(9, 5, 7), "9:05:07 AM"},
        {"en_US", QTime(15, 57, 11), "3:57:11 PM"},
        {"de_DE", QTime(9, 5, 7), "09:05:07"},
        {"zh_TW", QTime(3, 57, 11), "\u4e0a\u53483:57:11"},   // morning
        {"zh_TW", QTime(15, 57, 11), "\u4e0b\u53483:57:11"},  // afternoon
    };
    for (const Case& c : cases)
        EXPECT_EQ(tk::locale_time_text(QLocale(QString::fromLatin1(c.locale)), c.time).toStdString(), c.text)
            << c.locale << ' ' << c.time.toString().toStdString();
    // Albanian: "h:mm:ss AP, t" leaves no comma.
    const QString albanian = tk::locale_time_text(QLocale(QStringLiteral("sq_AL")), QTime(9, 5, 7));
    EXPECT_TRUE(albanian.startsWith("9:05:07 ")) << albanian.toStdString();
    EXPECT_FALSE(albanian.contains(',')) << albanian.toStdString();
}

// Outside quotes, Qt prints any letter of a format it does not know as it stands: no locale's shown format
// may hold one.
TEST(ClockTexts, EveryLocaleShowsOnlyLettersQtKnows) {
    const QString known = QStringLiteral("hHmszAaPp");
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString shown = tk::shown_time_format(locale.timeFormat(QLocale::LongFormat));
        bool quoted = false;
        for (const QChar c : shown) {
            if (c == QLatin1Char('\'')) {
                quoted = !quoted;
            } else if (!quoted && c.unicode() < 128 && c.isLetter()) {
                EXPECT_TRUE(known.contains(c)) << locale.name().toStdString() << ": " << shown.toStdString();
            }
        }
    }
}

TEST(ClockTexts, FakeClockAdvanceWrapsTheDate) {
    tk::FakeClock clock;
    clock.set_time_of_day(QTime(23, 59, 59));
    clock.set_date(QDate(2024, 12, 31));
    clock.advance(2);
    EXPECT_EQ(clock.time_text_24h(), "00:00:01");
    EXPECT_EQ(clock.date_text(), "01-01-2025");
}

TEST(TimerControl, TicksWhileEnabledAndIntervalZeroIsOff) {
    tk::Timer timer("vptime", 10, true);
    int ticks = 0;
    timer.on_tick = [&] { ++ticks; };
    for (int i = 0; i < 400 && ticks < 3; ++i)
        tk::pump_wait(5);
    EXPECT_GE(ticks, 3);
    timer.set_interval(0);
    const int before = ticks;
    for (int i = 0; i < 10; ++i)
        tk::pump_wait(5);
    EXPECT_EQ(ticks, before);
}

TEST(FakeLayers, DialogsAnswerInOrderAndRecord) {
    tk::FakeDialogs dialogs;
    dialogs.msgbox_answers = {tk::kAnswerNo};
    EXPECT_EQ(dialogs.msgbox("Sure?", tk::kYesNo | tk::kQuestion, "T"), tk::kAnswerNo);
    EXPECT_EQ(dialogs.msgbox("Again", 0, "T2"), tk::kAnswerOk);  // default once the script is used up
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text, "Sure?");
    EXPECT_EQ(dialogs.calls[0].style, 36);
    std::uint32_t color = 5;
    EXPECT_FALSE(dialogs.choose_color(&color));  // cancelled
    EXPECT_EQ(color, 5u);
}

TEST(FakeLayers, ProgramEndIsObservable) {
    tk::FakeProgramEnd end;
    EXPECT_THROW(end.end_program(3), tk::ProgramEnded);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 3);
}

}  // namespace

/*
 * Drives Qt's event loop from the program's own loops: pump handles what is pending, pump_wait
 * blocks briefly when nothing is, and wait repeats pump_wait until a monotonic deadline. pump,
 * pump_wait and run_deferred_deletes do nothing without a QCoreApplication.
 */
#include "pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "clock.h"

namespace tk {

void pump() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void run_deferred_deletes() {
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void pump_wait(int max_ms) {
    if (!QCoreApplication::instance())
        return;
    // A single-shot timer bounds the blocking wait: its expiry is itself an event that wakes the loop.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(std::max(0, max_ms));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void wait(const Clock& clock, double secs) {
    const double start = clock.monotonic();
    pump();
    for (;;) {
        const double left = secs - (clock.monotonic() - start);
        if (left <= 0)
            break;
        // Each slice waits for what is left, rounded up to whole milliseconds and held between 1
        // and kPumpSliceMs: 0.0123 s left gives 13, cut to 5, and 0.0004 s gives 1, so no slice
        // asks for a zero wait.
        pump_wait(std::clamp(int(std::ceil(left * 1000.0)), 1, kPumpSliceMs));
    }
}

}  // namespace tk

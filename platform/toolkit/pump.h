// The event pump. Long operations are loops that pump between steps; nested pumps are normal.
#pragma once

namespace tk {

class Clock;

// Handles every pending event, without blocking.
void pump();
// Handles pending events; when there are none, blocks until one arrives or `max_ms` passes, so a loop
// that waits for something does not spin a core.
void pump_wait(int max_ms = 5);
// Deletes the objects whose deleteLater() has been called. Qt deletes them only once control is back in the
// event loop that ran at the call, and a program whose own loop never returns to Qt's never gets there. Call
// it only where no code that called deleteLater() is still running (the program's outermost loop): a pump
// inside such code must not delete the object under it.
void run_deferred_deletes();
// Pumps at least once, then until `secs` seconds have passed on the clock's monotonic time, so a change
// of the time of day (midnight, a clock adjustment) never lengthens or shortens it.
void wait(const Clock& clock, double secs);

constexpr int kPumpSliceMs = 5;

}  // namespace tk

// The event pump. Long operations are loops that pump between steps; nested pumps are normal.
#pragma once

namespace tk {

class Clock;

// Handles every pending event, without blocking.
void pump();
// Handles pending events; when there are none, blocks until one arrives or `max_ms` passes, so a loop
// that waits for something does not spin a core.
void pump_wait(int max_ms = 5);
// Pumps at least once, then until `secs` seconds have passed on the clock's monotonic time, so a change
// of the time of day (midnight, a clock adjustment) never lengthens or shortens it.
void wait(const Clock& clock, double secs);

constexpr int kPumpSliceMs = 5;

}  // namespace tk

// The one way the tool waits for the sensor: events keep being processed (other callbacks may run nested),
// the thread sleeps between events, and a precise timer wakes it at the deadline.
#pragma once
#include <functional>

// Processes events until `done()` is true (returns true) or more than `timeoutSeconds` have passed since the
// call (returns false). `done` is checked after every pass of event processing, never before the first.
bool WaitUntil(const std::function<bool()>& done, double timeoutSeconds);
// A pause of more than `seconds` (times gLink.pauseScale) during which the window repaints and other
// callbacks (STOP) run.
void Pause(double seconds);
// Seconds on a monotonic clock.
double MonotonicSeconds();

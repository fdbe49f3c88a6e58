// A pause without a nested event loop, on a precise timer.
#pragma once
#include <qcoro/qcorotask.h>

#include <chrono>

namespace model {

// Resumes after more than `seconds` (at once for 0 or less, after one pass of the event loop).
QCoro::Task<> SleepFor(double seconds);
// A fixed pause of the protocol, on the same precise timer (a coarse one may end it up to 5 % early): none
// for 0, else more than `pause`.
QCoro::Task<> PauseFor(std::chrono::milliseconds pause);

} // namespace model

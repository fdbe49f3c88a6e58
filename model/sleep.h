// A pause without a nested event loop, on a precise timer.
#pragma once
#include <qcoro/qcorotask.h>

namespace model {

// Resumes after more than `seconds` (at once for 0 or less, after one pass of the event loop).
QCoro::Task<> SleepFor(double seconds);

} // namespace model

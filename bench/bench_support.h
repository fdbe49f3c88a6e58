// What the benchmarks share: the clocks they read and the simulator with the tool's shell started against it.
#pragma once
#include "support/sim_process.h"

#include "gui/window/window.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// The window the benchmark drives, created on first use; one per benchmark run.
Window& W();
// Ends the benchmark's window; made right after the application, it ends the window (whose pages are widgets)
// before the application goes.
struct WindowScope {
    WindowScope() = default;
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;
    ~WindowScope();
};

// CPU time (user and system) the process has used so far, in seconds.
double CpuSeconds();

// Index of `baud` among the sensor's rates, or -1 when it is none of them.
int BaudIndex(int baud);

// Starts the tool's shell in-process with port 1 mapped to `sim`, at the rate of `baudIndex`, with its
// settings in `dir`; popups are answered yes.
bool StartTool(const SimProcess& sim, const QTemporaryDir& dir, int baudIndex = 1);

// A simulator at `baud` and the tool started against it.
struct Rig {
    std::unique_ptr<SimProcess> sim;
    QTemporaryDir dir;
};

// Starts `rig`: the simulator at `baud` (answering after the bytes' time on the line unless `lineTime` is
// false), then the tool. Returns 0, or after printing why: 2 for a rate the sensor does not have, 1 when the
// simulator or the tool did not start.
int StartRig(int baud, bool lineTime, Rig& rig);

} // namespace bench

// Figures of the data recorder, printed, never asserted: samples a second in the static mode at zero
// increment against the line's limit (baud / 720: one 36-byte request and one 36-byte answer of 10 bits a
// byte), side by side with run mode in the same run, against a simulator that emulates the line time; then
// the same at memory speed for the tool's own cost per sample.
// Usage: korva-recorder-bench [seconds [baud ...]]   (defaults: 5 s, 19200 and 115200)
#include "bench_support.h"

#include "core/frame_codec.h"
#include "gui/display/run_mode.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/recorder_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/user_paths.h"
#include "gui/window/window_operations.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/wait.h"
#include "support/sim_process.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::W;

using bench::CpuSeconds;

struct Figures {
    int cycles = 0;
    double wall = 0.0;
    double cpu = 0.0;
};

// Runs `body` (which returns once StopRequest is set) for `seconds` and takes the clocks.
template <typename Body> Figures Measure(double seconds, Body body) {
    Figures f;
    const double wall0 = tk::Timer();
    const double cpu0 = CpuSeconds();
    QTimer stop;
    stop.setSingleShot(true);
    stop.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        f.wall = tk::Timer() - wall0;
        f.cpu = CpuSeconds() - cpu0;
        W().sensor.stopLiveMode();
    });
    stop.start(static_cast<int>(seconds * 1000));
    body();
    return f;
}

int CountRequests(const SimProcess& sim, std::uint16_t command) {
    int count = 0;
    for (const auto& f : sim.receivedFrames())
        if (frame::WordAt(f.data(), 1) == command)
            ++count;
    return count;
}

void Print(const char* what, const Figures& f, double limit) {
    const double rate = f.cycles / f.wall;
    std::printf("  %-26s %6d in %.2f s = %8.1f /s", what, f.cycles, f.wall, rate);
    if (limit > 0)
        std::printf(" = %5.1f %% of the line's limit", 100.0 * rate / limit);
    std::printf("; tool CPU %.1f %% of a core, %.0f us each\n", 100.0 * f.cpu / f.wall,
                1e6 * f.cpu / std::max(1, f.cycles));
}

int MeasureAt(int baud, bool lineTime, double seconds) {
    bench::Rig rig;
    if (const int rc = bench::StartRig(baud, lineTime, rig); rc != 0)
        return rc;
    SimProcess& sim = *rig.sim;
    const double limit = lineTime ? baud / 720.0 : 0.0;
    if (lineTime)
        std::printf("%d baud with line time (limit %.2f exchanges/s):\n", baud, limit);
    else
        std::printf("no line time (pseudo-terminal at memory speed):\n");

    sim.markLog();
    Figures run = Measure(seconds, [] {
        StartRunMode(W());
        WaitUntil([] { return W().operationsRunning == 0; }, 3600.0); // run mode runs as an operation
    });
    run.cycles = std::max(0, CountRequests(sim, frame::CMD_RUN) - 1);
    Print("run mode (cycles)", run, limit);

    WaitUntil([] { return false; }, 0.3); // the last run answer arrives first
    const Ui::RecorderPanel& form = W().recorderPage->form();
    form.incrementInput->setValue(0.0);
    form.sampleCountInput->setValue(65535);
    Figures recording = Measure(seconds, [&form] {
        form.startButton->click();
        // The recording runs as an operation of the window: the commit returns at once.
        WaitUntil([] { return W().operationsRunning == 0; }, 3600.0);
    });
    recording.cycles = W().recorder.samplesTaken;
    Print("recorder mode 0 (samples)", recording, limit);
    ShutdownApplication(W());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::WindowScope windowScope;
    const double seconds = argc > 1 ? std::stod(argv[1]) : 5.0;
    std::vector<int> bauds;
    for (int i = 2; i < argc; ++i)
        bauds.push_back(std::stoi(argv[i]));
    if (bauds.empty())
        bauds = {19200, 115200};
    for (int baud : bauds)
        if (int rc = MeasureAt(baud, true, seconds); rc != 0)
            return rc;
    return MeasureAt(19200, false, seconds);
}

// Figures of the sensor link, printed, never asserted:
//   silent       - CPU time the tool uses while it waits out line-check time-outs on a silent sensor.
//   run          - run mode with its graphs (offscreen) against a simulator that emulates the line time at
//                  `baud`: cycles per second, their ratio to the line's limit (baud / 720), the tool's CPU
//                  time per cycle, replots per second; then the link alone for reference.
//   video        - the same for video mode with 4 blocks a cycle (limit baud / 7280).
//   run-memspeed - run mode against a simulator that answers at once (a pseudo-terminal at memory speed):
//                  the tool's own cost per cycle.
// Usage: korva-link-bench [silent [count] | run [baud [seconds]] | video [baud [seconds]]
//                          | run-memspeed [seconds]]
#include "app/shell.h"
#include "app/shell_state.h"
#include "app/toolkit.h"
#include "link/frame_codec.h"
#include "link/link_state.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "support/sim_process.h"
#include "ui/panel_ids.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int BaudIndex(int baud) {
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 5; ++i)
        if (rates[i] == baud)
            return i;
    return -1;
}

// Starts the tool's shell in-process with port 1 mapped to the simulator, at the rate of `baudIndex`.
bool StartTool(const SimProcess& sim, const QTemporaryDir& dir, int baudIndex = 1) {
    std::ofstream(dir.path().toStdString() + "/QZ-Vador.ini")
        << "[CONNECTION]\r\nBaudrate = " << baudIndex << "\r\n[PORTS]\r\nCOM1 = " << sim.linkPath() << "\r\n";
    SetProgramDirectoryOverride(dir.path().toStdString());
    tk::SetPopupResponder([](const tk::PopupRequest&, std::string*) { return 1; });
    RegisterAllCallbacks();
    if (LoadPanels() < 0)
        return false;
    InitApplication();
    ConnectSensorAtStartup();
    RefreshDependentControls();
    PlaceAndShowPanels();
    return true;
}

int SilentWait(int count) {
    SimProcess sim({"--silent"});
    QTemporaryDir dir;
    if (!sim.started() || !StartTool(sim, dir)) {
        std::fprintf(stderr, "cannot start: %s\n", sim.error().c_str());
        return 1;
    }
    const double wall0 = tk::Timer();
    const double cpu0 = CpuSeconds();
    for (int i = 0; i < count; ++i)
        CheckLine();
    const double wall = tk::Timer() - wall0;
    const double cpu = CpuSeconds() - cpu0;
    std::printf("silent sensor: %d line-check time-outs in %.3f s wall, %.4f s CPU = %.3f %% of one core\n",
                count, wall, cpu, 100.0 * cpu / wall);
    ShutdownApplication();
    return 0;
}

struct LiveMode {
    const char* name;
    int startButton;
    int bytesPerCycle; // both ways; the line's limit is baud / (10 x bytesPerCycle) cycles a second
    int blocks;        // video blocks a cycle (0 in run mode)
};

int CountRequests(const SimProcess& sim, std::uint16_t command, int argument) {
    int count = 0;
    for (const auto& f : sim.receivedFrames())
        if (frame::WordAt(f.data(), 1) == command && (argument < 0 || frame::WordAt(f.data(), 2) == argument))
            ++count;
    return count;
}

// Completed cycles: in run mode every run request but the one that may be unanswered at the stop; in video
// mode the cycles whose last block was requested.
int CompletedCycles(const SimProcess& sim, const LiveMode& mode) {
    if (mode.blocks == 0)
        return std::max(0, CountRequests(sim, frame::CMD_RUN, -1) - 1);
    return CountRequests(sim, frame::CMD_VIDEO_BLOCK, 64 * (mode.blocks - 1));
}

struct Figures {
    int cycles = 0;
    double wall = 0.0;
    double cpu = 0.0;
    long replots = 0;
};

// Runs `body` until `seconds` have passed (it must return once StopRequest is set) and takes the clocks.
template <typename Body> Figures Measure(double seconds, Body body) {
    Figures f;
    const long replots0 = tk::GraphReplotCount();
    const double wall0 = tk::Timer();
    const double cpu0 = CpuSeconds();
    QTimer stop;
    stop.setSingleShot(true);
    stop.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        f.wall = tk::Timer() - wall0;
        f.cpu = CpuSeconds() - cpu0;
        gLink.stopRequest = 1;
    });
    stop.start(static_cast<int>(seconds * 1000));
    body();
    f.replots = tk::GraphReplotCount() - replots0;
    return f;
}

void PrintFigures(const char* what, const Figures& f, int baud, bool lineTime, int bytesPerCycle) {
    const double rate = f.cycles / f.wall;
    std::printf("  %-28s %6d cycles in %.2f s = %8.1f cycles/s", what, f.cycles, f.wall, rate);
    if (lineTime)
        std::printf(", %5.1f %% of the line's limit", 100.0 * rate * 10.0 * bytesPerCycle / baud);
    std::printf("\n  %-28s tool CPU %.1f %% of one core = %.0f us per cycle", "", 100.0 * f.cpu / f.wall,
                1e6 * f.cpu / std::max(1, f.cycles));
    if (f.replots > 0)
        std::printf("; %.1f replots/s (all graphs)", f.replots / f.wall);
    std::printf("\n");
}

// A live mode for `seconds`, then for reference the link alone: run frames exchanged one after the other by
// line checks, nothing decoded or drawn (run mode only).
int MeasureLiveMode(const LiveMode& mode, int baud, bool lineTime, double seconds) {
    const int baudIndex = BaudIndex(baud);
    if (baudIndex < 0) {
        std::fprintf(stderr, "baud rate %d is not one of the sensor's rates\n", baud);
        return 2;
    }
    std::vector<std::string> args = {"--baud", std::to_string(baud)};
    if (!lineTime)
        args.push_back("--no-line-time");
    SimProcess sim(args);
    QTemporaryDir dir;
    if (!sim.started() || !StartTool(sim, dir, baudIndex)) {
        std::fprintf(stderr, "cannot start: %s\n", sim.error().c_str());
        return 1;
    }
    const double limit = baud / (10.0 * mode.bytesPerCycle);
    if (lineTime)
        std::printf("%s mode at %d baud with line time (limit %.2f cycles/s):\n", mode.name, baud, limit);
    else
        std::printf("%s mode, no line time (pseudo-terminal at memory speed):\n", mode.name);

    sim.markLog();
    Figures live =
        Measure(seconds, [&] { tk::CallCtrlCallback(gShell.mainPanel, mode.startButton, tk::EVENT_COMMIT); });
    live.cycles = CompletedCycles(sim, mode);
    PrintFigures(mode.name, live, baud, lineTime, mode.bytesPerCycle);

    if (mode.blocks == 0) {
        // The answer to the live mode's last request may still be on its way: let it arrive first.
        WaitUntil([] { return false; }, 0.3);
        sim.markLog();
        gLink.stopRequest = 0;
        Figures link = Measure(seconds, [] {
            while (gLink.stopRequest == 0)
                CheckLine();
        });
        link.cycles = std::max(0, CountRequests(sim, frame::CMD_RUN, -1) - 1);
        PrintFigures("link alone (no display)", link, baud, lineTime, mode.bytesPerCycle);
    }
    ShutdownApplication();
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: korva-link-bench [silent [count] | run [baud [seconds]] | video [baud "
                         "[seconds]] | run-memspeed [seconds]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = args.empty() ? "silent" : args[0];
    auto number = [&](std::size_t i, double fallback) {
        return args.size() > i ? std::stod(args[i]) : fallback;
    };
    // A cycle of run mode is one request and one answer; of video mode also four block requests and answers.
    const LiveMode run{"run", MAINPANEL_BTNRun, 2 * 36, 0};
    const LiveMode video{"video", MAINPANEL_BTNVideo, 2 * 36 + 4 * (36 + 128), 4};
    if (mode == "silent")
        return SilentWait(static_cast<int>(number(1, 10)));
    if (mode == "run")
        return MeasureLiveMode(run, static_cast<int>(number(1, 19200)), true, number(2, 10));
    if (mode == "video")
        return MeasureLiveMode(video, static_cast<int>(number(1, 19200)), true, number(2, 20));
    if (mode == "run-memspeed")
        return MeasureLiveMode(run, 19200, false, number(1, 5));
    return Usage();
}

// Figures of the sensor link, printed, never asserted:
//   silent  - CPU time the tool uses while it waits out line-check time-outs on a silent sensor.
// Usage: korva-link-bench [silent] [count]
#include "app/shell.h"
#include "app/toolkit.h"
#include "link/link_state.h"
#include "link/transaction.h"
#include "support/sim_process.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts the tool's shell in-process with port 1 mapped to the simulator.
bool StartTool(const SimProcess& sim, const QTemporaryDir& dir) {
    std::ofstream(dir.path().toStdString() + "/QZ-Vador.ini")
        << "[PORTS]\r\nCOM1 = " << sim.linkPath() << "\r\n";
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "silent";
    const int count = argc > 2 ? std::stoi(argv[2]) : 10;
    if (mode == "silent")
        return SilentWait(count);
    std::fprintf(stderr, "usage: korva-link-bench [silent] [count]\n");
    return 2;
}

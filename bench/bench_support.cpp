/*
 * Runs the tool's shell inside the benchmark process against a simulated sensor. StartRig turns
 * the baud rate into an index, starts the simulator and passes its link path to StartTool, which
 * writes the settings, brings up the panels and connects. Everything acts on one window held in a
 * static pointer, which WindowScope empties.
 */
#include "bench_support.h"

#include "gui/shell/control_refresh.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/user_paths.h"
#include "gui/window/window_operations.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

namespace {

std::unique_ptr<Window>& TheWindow() {
    static std::unique_ptr<Window> window;
    return window;
}

} // namespace

Window& W() {
    if (!TheWindow())
        TheWindow() = std::make_unique<Window>();
    return *TheWindow();
}

// A call to W() after this would build a fresh window, so nothing may use it once the scope has
// ended.
WindowScope::~WindowScope() {
    TheWindow().reset();
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int BaudIndex(int baud) {
    // The position is the value written as Baudrate, so the order matters: 19200 gives 1, 115200
    // gives 4.
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 5; ++i)
        if (rates[i] == baud)
            return i;
    return -1;
}

bool StartTool(const SimProcess& sim, const QTemporaryDir& dir, int baudIndex) {
    // Writing an empty string still creates the file. Both streams are temporaries, closed at the
    // end of their statements, so the files are complete before start-up.
    std::ofstream(dir.path().toStdString() + "/" + kPortableMarker) << "";
    std::ofstream(dir.path().toStdString() + "/QZ-Vador.ini")
        << "[CONNECTION]\r\nBaudrate = " << baudIndex << "\r\n[PORTS]\r\nCOM1 = " << sim.linkPath() << "\r\n";
    W().shell.programDir = dir.path().toStdString();
    W().popups.setResponder([](const tk::PopupRequest&, std::string*) { return 1; });
    LoadPanels(W());
    InitApplication(W());
    PlaceAndShowPanels(W());
    ConnectSensorAtStartup(W());
    // The identification runs as an operation of the window: the bench waits for it to end.
    while (W().operationsRunning > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

int StartRig(int baud, bool lineTime, Rig& rig) {
    const int baudIndex = BaudIndex(baud);
    if (baudIndex < 0) {
        std::fprintf(stderr, "baud rate %d is not one of the sensor's rates\n", baud);
        return 2;
    }
    std::vector<std::string> args = {"--baud", std::to_string(baud)};
    if (!lineTime)
        args.push_back("--no-line-time");
    rig.sim = std::make_unique<SimProcess>(args);
    // The simulator is checked first, because StartTool writes its link path into the settings.
    if (!rig.sim->started() || !StartTool(*rig.sim, rig.dir, baudIndex)) {
        std::fprintf(stderr, "cannot start: %s\n", rig.sim->error().c_str());
        return 1;
    }
    return 0;
}

} // namespace bench

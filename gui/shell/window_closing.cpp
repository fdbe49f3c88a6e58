#include "gui/shell/window_closing.h"
#include "gui/window/window.h"

#include "gui/shell/sensor_connection.h"
#include "gui/shell/settings.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/window_operations.h"
#include "model/sleep.h"

namespace {

// The settings are saved as the user asked to close (a failure is told, and the program waits for its OK),
// then the live modes end and the port closes.
QCoro::Task<> CloseWindow(Window& w) {
    constexpr double kLoopsEnd = 0.2;
    co_await SaveSettings(w, w.shell.settingsPath);
    EndLiveMode(w);
    co_await model::SleepFor(kLoopsEnd);
    w.sensor.closePort(w.sensor.portNumber());
    tk::QuitUserInterface(0);
}

} // namespace

void CloseMainWindow(Window& w) {
    StartOperation(w, CloseWindow(w));
}

#include "gui/shell/window_closing.h"
#include "gui/shell/window.h"

#include "gui/shell/sensor_connection.h"
#include "gui/shell/settings.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "model/sleep.h"

namespace {

QCoro::Task<> CloseWindow(Window& w) {
    constexpr double kLoopsEnd = 0.2;
    EndLiveMode(w);
    co_await model::SleepFor(kLoopsEnd);
    w.sensor.closePort(w.sensor.portNumber);
    tk::QuitUserInterface(0);
}

} // namespace

void CloseMainWindow(Window& w) {
    SaveSettings(w, w.shell.settingsPath);
    StartOperation(w, CloseWindow(w));
}

/*
 * Starts coroutines on the window's sensor link without holding up the caller, counts those still
 * running, and ties texts to the moment a request is written.
 */
#include "gui/window/window_operations.h"
#include "gui/window/window.h"

#include "gui/window/status.h"
#include "model/sensor.h"
#include "model/sleep.h"

#include <QCoreApplication>
#include <utility>

void StartOperation(Window& w, QCoro::Task<> operation) {
    // Counted first: a task that has already finished may run the callback inside connect. The
    // callback refers to `w`, which must outlive the operation.
    ++w.operationsRunning;
    QCoro::connect(std::move(operation), QCoreApplication::instance(), [&w] { --w.operationsRunning; });
}

QCoro::Task<> PauseFor(Window& w, double seconds) {
    if (seconds * w.sensor.pauseScale() > 0.0)
        co_await model::SleepFor(seconds * w.sensor.pauseScale());
}

namespace {

QCoro::Task<> StopLink(model::Sensor& sensor) {
    co_await sensor.stop(sensorlink::StopSends::Nothing);
}

} // namespace

void StopLinkOperations(Window& w) {
    if (w.sensor.lineOpen())
        StartOperation(w, StopLink(w.sensor));
}

OnRequestWritten::OnRequestWritten(model::Sensor& sensor, std::uint16_t command,
                                   std::function<void(std::uint16_t)> show) {
    // Without a callback connection_ stays empty, and disconnecting it later does nothing.
    if (!show)
        return;
    connection_ = QObject::connect(&sensor, &model::Sensor::requestWritten, &sensor,
                                   [command, show = std::move(show)](quint16 written, quint16 argument) {
                                       if (written == command)
                                           show(argument);
                                   });
}

// Just the pointer `text` is kept, so the characters must stay valid as long as this object.
OnRequestWritten::OnRequestWritten(Window& w, std::uint16_t command, const char* text)
    : OnRequestWritten(w.sensor, command, [&w, text](std::uint16_t) { ShowStatusLine(w, text); }) {}

OnRequestWritten::~OnRequestWritten() {
    QObject::disconnect(connection_);
}

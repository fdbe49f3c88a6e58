#include "gui/window/window_operations.h"
#include "gui/window/window.h"

#include "gui/window/status.h"
#include "link/sensor_link.h"
#include "model/sleep.h"

#include <QCoreApplication>
#include <utility>

void StartOperation(Window& w, QCoro::Task<> operation) {
    ++w.operationsRunning;
    QCoro::connect(std::move(operation), QCoreApplication::instance(), [&w] { --w.operationsRunning; });
}

QCoro::Task<> PauseFor(Window& w, double seconds) {
    if (seconds * w.sensor.pauseScale > 0.0)
        co_await model::SleepFor(seconds * w.sensor.pauseScale);
}

namespace {

QCoro::Task<> StopLink(sensorlink::SensorLink* link) {
    co_await link->stop(sensorlink::StopSends::Nothing);
}

} // namespace

void StopLinkOperations(Window& w) {
    if (sensorlink::SensorLink* link = w.sensor.port.openLink())
        StartOperation(w, StopLink(link));
}

OnRequestWritten::OnRequestWritten(sensorlink::SensorLink* link, std::uint16_t command,
                                   std::function<void(std::uint16_t)> show) {
    if (!link || !show)
        return;
    connection_ = QObject::connect(link, &sensorlink::SensorLink::requestWritten, link,
                                   [command, show = std::move(show)](quint16 written, quint16 argument) {
                                       if (written == command)
                                           show(argument);
                                   });
}

OnRequestWritten::OnRequestWritten(Window& w, sensorlink::SensorLink* link, std::uint16_t command,
                                   const char* text)
    : OnRequestWritten(link, command, [&w, text](std::uint16_t) { ShowStatusLine(w, text); }) {}

OnRequestWritten::~OnRequestWritten() {
    QObject::disconnect(connection_);
}

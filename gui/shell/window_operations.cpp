#include "gui/shell/window_operations.h"

#include "link/serial_port.h"

#include <QCoreApplication>

namespace {

int gOperationsRunning = 0;

} // namespace

void StartOperation(QCoro::Task<> operation) {
    ++gOperationsRunning;
    QCoro::connect(std::move(operation), QCoreApplication::instance(), [] { --gOperationsRunning; });
}

int OperationsRunning() {
    return gOperationsRunning;
}

sensorlink::SensorLink* SensorLinkInUse() {
    return serial::OpenLink();
}

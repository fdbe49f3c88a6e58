// The window's operations on the sensor run as coroutines on its link: a control's callback starts one and
// returns at once, so that the window repaints and STOP is seen while the operation waits.
#pragma once
#include <qcoro/qcorotask.h>

namespace sensorlink {
class SensorLink;
}

// Runs `operation` to its end; the task is kept until then.
void StartOperation(QCoro::Task<> operation);
// How many started operations have not ended yet.
int OperationsRunning();
// The link of the open port, or null while no port is open (the device went away, nothing connected).
sensorlink::SensorLink* SensorLinkInUse();

#include "model/sleep.h"

#include "link/line_wakeup.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <cmath>

namespace model {

QCoro::Task<> SleepFor(double seconds) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // One millisecond more than asked, so that the wait lasts more than its length.
    timer.start(seconds > 0.0 ? static_cast<int>(std::ceil(seconds * 1000.0)) + 1 : 0);
    // Awaited through a wake-up of our own: QTimer::timeout is a private signal, whose awaiting binds a
    // reference to a null QPrivateSignal.
    sensorlink::LineWakeup wake;
    QObject::connect(&timer, &QTimer::timeout, &wake, &sensorlink::LineWakeup::fire);
    co_await qCoro(&wake, &sensorlink::LineWakeup::fired);
}

QCoro::Task<> PauseFor(std::chrono::milliseconds pause) {
    if (pause.count() > 0)
        co_await SleepFor(std::chrono::duration<double>(pause).count());
}

} // namespace model

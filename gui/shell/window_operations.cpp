/*
 * Runs sensor operations as coroutines on the Qt event loop and counts those still under way.
 * Timed waits and waits for the line both suspend on a LineWakeup signal, so events are handled
 * meanwhile. LineSequence hands a single hold along a queue of waiters. The count, the queue and
 * the held flag have no locks, so they rely on use from one thread.
 */
#include "gui/shell/window_operations.h"

#include "gui/shell/status.h"
#include "link/line_wakeup.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/serial_port.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

int gOperationsRunning = 0;

} // namespace

void StartOperation(QCoro::Task<> operation) {
    // Counted before the connect, since an operation that never suspends may already have finished
    // by then.
    ++gOperationsRunning;
    QCoro::connect(std::move(operation), QCoreApplication::instance(), [] { --gOperationsRunning; });
}

int OperationsRunning() {
    return gOperationsRunning;
}

sensorlink::SensorLink* SensorLinkInUse() {
    return serial::OpenLink();
}

// For 0.0125 s, 12.5 ms rounds up to 13 and the timer is set to 14 ms.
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

QCoro::Task<> PauseFor(double seconds) {
    // A scale of 0 returns without suspending, whereas SleepFor(0) would still wait for the event
    // loop.
    if (seconds * gLink.pauseScale > 0.0)
        co_await SleepFor(seconds * gLink.pauseScale);
}

namespace {

QCoro::Task<> StopLink(sensorlink::SensorLink* link) {
    co_await link->stop(sensorlink::StopSends::Nothing);
}

} // namespace

void StopLinkOperations() {
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        StartOperation(StopLink(link));
}

QCoro::Task<LineSequence::Hold> LineSequence::take() {
    if (held_) {
        sensorlink::LineWakeup wake;
        waiting_.push_back(&wake);
        // A waiter that goes away unserved (its operation destroyed) leaves the queue with it.
        struct Leave {
            std::deque<sensorlink::LineWakeup*>& queue;
            sensorlink::LineWakeup* wake;
            ~Leave() { std::erase(queue, wake); }
        } leave{waiting_, &wake};
        co_await qCoro(&wake, &sensorlink::LineWakeup::fired);
    }
    held_ = true;
    co_return Hold(this);
}

void LineSequence::release() {
    if (waiting_.empty()) {
        held_ = false;
        return;
    }
    // If held_ were cleared here, a new take() could slip in before the woken waiter resumes. With
    // B and C queued, B is fired and C moves to the front.
    sensorlink::LineWakeup* next = waiting_.front();
    waiting_.pop_front();
    next->fire(); // stays held: the next in line takes it over
}

LineSequence& WindowLineSequence() {
    static LineSequence sequence;
    return sequence;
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

// Only the pointer is captured, so the characters of text must stay valid while the connection
// lives.
OnRequestWritten::OnRequestWritten(sensorlink::SensorLink* link, std::uint16_t command, const char* text)
    : OnRequestWritten(link, command, [text](std::uint16_t) { ShowStatusLine(text); }) {}

OnRequestWritten::~OnRequestWritten() {
    // After a null link or an empty show the connection is a default one, and disconnecting it
    // does nothing.
    QObject::disconnect(connection_);
}

#include "model/line_sequence.h"

#include "link/line_wakeup.h"

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace model {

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
    sensorlink::LineWakeup* next = waiting_.front();
    waiting_.pop_front();
    next->fire(); // stays held: the next in line takes it over
}

} // namespace model

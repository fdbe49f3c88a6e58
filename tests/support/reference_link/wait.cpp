#include "support/reference_link/wait.h"

#include "support/reference_link/link_state.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool WaitUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const double start = MonotonicSeconds();
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &wake, [] {});
    for (;;) {
        const double elapsed = MonotonicSeconds() - start;
        if (!wake.isActive()) {
            // Wake one millisecond after the deadline, so that the strict comparison below holds.
            const double remaining = timeoutSeconds - elapsed;
            wake.start(std::max(1, static_cast<int>(std::ceil(remaining * 1000.0)) + 1));
        }
        // Nothing more comes from a device that went away: one pass without sleeping, then the wait ends.
        QCoreApplication::processEvents(gLink.portLost ? QEventLoop::AllEvents
                                                       : QEventLoop::WaitForMoreEvents);
        if (done())
            return true;
        if (gLink.portLost)
            return false;
        if (MonotonicSeconds() - start > timeoutSeconds)
            return false;
    }
}

void Pause(double seconds) {
    seconds *= gLink.pauseScale;
    if (seconds > 0)
        WaitUntil([] { return false; }, seconds);
}

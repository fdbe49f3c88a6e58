/*
 * Keeps the event loop running until a condition holds or the time is up.
 */
#include "wait.h"

#include "app/toolkit.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

bool WaitUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const double start = tk::Timer();
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &wake, [] {});
    for (;;) {
        const double elapsed = tk::Timer() - start;
        if (!wake.isActive()) {
            // Wake one millisecond after the deadline, so that the strict comparison below holds.
            const double remaining = timeoutSeconds - elapsed;
            // With 0.5 s left the timer runs 501 ms; its timeout ends the blocking call below even
            // on a silent line.
            wake.start(std::max(1, static_cast<int>(std::ceil(remaining * 1000.0)) + 1));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Tested before the deadline, so an answer handled in the last round still counts.
        if (done())
            return true;
        if (tk::Timer() - start > timeoutSeconds)
            return false;
    }
}

// The window's operations on the sensor run as coroutines on its link: a panel's slot starts one and returns
// at once, so that the window repaints and STOP is seen while the operation waits.
#pragma once
#include <qcoro/qcorotask.h>

#include <QMetaObject>

#include <cstdint>
#include <functional>

struct Window;

namespace model {
class Sensor;
} // namespace model

// Runs `operation` of the window `w` to its end; the task is kept until then.
void StartOperation(Window& w, QCoro::Task<> operation);

// One of the protocol's fixed pauses: model::SleepFor `seconds` times the link's pause scale (none for 0).
QCoro::Task<> PauseFor(Window& w, double seconds);
// Ends what runs on the open port (its waits end as stopped); sends nothing.
void StopLinkOperations(Window& w);

// Calls `show` with the argument word each time the sensor's line has taken a frame with `command`, for as
// long as it lives: the moment the texts of a request on its way appear.
class OnRequestWritten {
  public:
    OnRequestWritten(model::Sensor& sensor, std::uint16_t command,
                     std::function<void(std::uint16_t argument)> show);
    // Shows `text` on the StatusLine of `w`.
    OnRequestWritten(Window& w, std::uint16_t command, const char* text);
    ~OnRequestWritten();
    OnRequestWritten(const OnRequestWritten&) = delete;
    OnRequestWritten& operator=(const OnRequestWritten&) = delete;

  private:
    QMetaObject::Connection connection_;
};

// The window's operations on the sensor run as coroutines on its link: a control's callback starts one and
// returns at once, so that the window repaints and STOP is seen while the operation waits.
#pragma once
#include <qcoro/qcorotask.h>

#include <QMetaObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace sensorlink {
class LineWakeup;
class SensorLink;
} // namespace sensorlink

// Runs `operation` to its end; the task is kept until then.
void StartOperation(QCoro::Task<> operation);
// How many started operations have not ended yet.
int OperationsRunning();
// The link of the open port, or null while no port is open (the device went away, nothing connected).
sensorlink::SensorLink* SensorLinkInUse();

// Resumes after more than `seconds` on a precise timer (0 or less: after one pass of the event loop).
QCoro::Task<> SleepFor(double seconds);
// One of the protocol's fixed pauses: SleepFor `seconds` times the link's pause scale (none for 0).
QCoro::Task<> PauseFor(double seconds);
// Ends what runs on the open port's link (its waits end as stopped); sends nothing.
void StopLinkOperations();

// Keeps the exchanges of one user action together on the line: run mode asks for it before each request,
// so that its requests never fall between the two frames of SEND or GET, or between TEACH and its read-back.
// Granted in asking order.
class LineSequence {
  public:
    class Hold {
      public:
        Hold() = default;
        explicit Hold(LineSequence* owner) : owner_(owner) {}
        Hold(Hold&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (owner_)
                owner_->release();
        }

      private:
        LineSequence* owner_ = nullptr;
    };
    QCoro::Task<Hold> take();
    bool held() const { return held_; }

  private:
    void release();
    bool held_ = false;
    std::deque<sensorlink::LineWakeup*> waiting_;
};
// The window's sequence of the open line.
LineSequence& WindowLineSequence();

// Calls `show` with the argument word each time the link has written a frame with `command`, for as long as
// it lives: the moment the texts of a request on its way appear.
class OnRequestWritten {
  public:
    OnRequestWritten(sensorlink::SensorLink* link, std::uint16_t command,
                     std::function<void(std::uint16_t argument)> show);
    // Shows `text` on the StatusLine.
    OnRequestWritten(sensorlink::SensorLink* link, std::uint16_t command, const char* text);
    ~OnRequestWritten();
    OnRequestWritten(const OnRequestWritten&) = delete;
    OnRequestWritten& operator=(const OnRequestWritten&) = delete;

  private:
    QMetaObject::Connection connection_;
};

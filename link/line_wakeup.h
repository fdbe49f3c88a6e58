// A one-shot wake-up for a suspended operation of the sensor link: whatever ends its wait (a frame, bytes,
// the deadline, STOP, a lost device) fires it, and it fires at most once, so that the coroutine awaiting
// it is resumed exactly once.
#pragma once
#include <QObject>

namespace sensorlink {

class LineWakeup : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Emits fired() the first time only.
    void fire() {
        if (fired_)
            return;
        fired_ = true;
        emit fired();
    }
    bool hasFired() const { return fired_; }

  signals:
    void fired();

  private:
    bool fired_ = false;
};

} // namespace sensorlink

// One user action's exchanges kept together on the line, in asking order.
#pragma once
#include <qcoro/qcorotask.h>

#include <deque>
#include <utility>

namespace sensorlink {
class LineWakeup;
} // namespace sensorlink

namespace model {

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

  private:
    void release();
    bool held_ = false;
    std::deque<sensorlink::LineWakeup*> waiting_;
};

} // namespace model

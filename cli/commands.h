// The commands of korva-cli, each a coroutine over its own sensor: a batch runs several at once.
#pragma once
#include "cli/invocation.h"
#include "cli/output.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>

namespace model {
class Sensor;
}

namespace cli {

// Ctrl-C and SIGTERM for the commands running: each registers what ends it.
class Interrupts {
  public:
    using Handler = std::function<void()>;
    // Registers `handler`; after fire() it is called at once instead (and -1 returned).
    int add(Handler handler);
    void remove(int id);
    // Calls every handler registered (once each).
    void fire();
    bool fired() const { return fired_; }

  private:
    std::map<int, Handler> handlers_;
    int next_ = 0;
    bool fired_ = false;
};

// In a batch, the sensor of one port, left open by one of its lines for the next: a port's lines run one
// after the other on it.
struct PortLink {
    std::shared_ptr<model::Sensor> sensor;
    QString device;
    int baud = 0;
};

struct CommandContext {
    const Output& out;
    Interrupts& interrupts;
    // Folder against which relative file names are taken (a batch manifest's folder), empty: the current one.
    QString baseDirectory;
    // The port's link in a batch; null: the command opens its own and closes it at its end.
    PortLink* portLink = nullptr;
};

// Runs one command other than batch; returns its exit code.
QCoro::Task<int> RunCommand(Invocation invocation, CommandContext context);

// What makes a batch line unusable before any sensor is touched (a put's file that cannot be used, as put
// itself would refuse it); empty when nothing does.
QString CheckBeforehand(const Invocation& invocation, const QString& baseDirectory);

} // namespace cli

// The commands of korva-cli, each a coroutine over its own link: a batch runs several at once.
#pragma once
#include "cli/invocation.h"
#include "cli/output.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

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

struct CommandContext {
    const Output& out;
    Interrupts& interrupts;
    // Folder against which relative file names are taken (a batch manifest's folder), empty: the current one.
    QString baseDirectory;
};

// Runs one command other than batch; returns its exit code.
QCoro::Task<int> RunCommand(Invocation invocation, CommandContext context);

} // namespace cli

/*
 * Runs the program from its arguments to its exit code, on one event loop. RunCli() parses the
 * command line and answers help, version and errors before the loop starts; otherwise Main() runs
 * as a coroutine inside the loop and ends it with the command's code. A batch becomes one
 * RunCommand() per manifest line, started together and then awaited. Ctrl-C comes in through
 * SignalBridge, which fires the Interrupts object that all running commands share.
 */
#include "cli/cli_app.h"

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/invocation.h"
#include "cli/output.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <deque>
#include <map>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#ifndef KORVA_VERSION
#define KORVA_VERSION "?"
#endif

namespace cli {

namespace {

// SIGINT and SIGTERM are blocked in every thread and read from a signalfd in the event loop: the first one
// reaches the running commands through `interrupts`, a second one ends the program at once, as a program
// that does not listen would end. Created before the application, so that every thread inherits the mask.
class SignalBridge {
  public:
    SignalBridge() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        // The mask found here is kept in previous_, to be put back at the end or before a signal
        // is raised again.
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        fd_ = ::signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    SignalBridge(const SignalBridge&) = delete;
    SignalBridge& operator=(const SignalBridge&) = delete;
    ~SignalBridge() {
        // The notifier goes first, because it still watches the descriptor that is closed next.
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

    // Starts listening; needs the event loop's application.
    void listen(Interrupts& interrupts) {
        if (fd_ < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, &interrupts] {
            signalfd_siginfo info{};
            // The descriptor does not block, so the loop takes whatever is waiting and ends when a
            // read comes back short. Two different signals that wait together are both handled in
            // one activation.
            while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (!interrupts.fired()) {
                    interrupts.fire();
                    continue;
                }
                const int sig = static_cast<int>(info.ssi_signo);
                // Default action first, then the old mask, then the signal: raised while still
                // blocked, it would only stay pending.
                std::signal(sig, SIG_DFL);
                pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
                std::raise(sig);
            }
        });
    }

  private:
    sigset_t signals_{};
    sigset_t previous_{};
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Starts the usable lines of the manifest, waits for them and prints a summary in manifest order.
// Lines that were refused take part in the summary and in the exit code as usage errors.
QCoro::Task<int> RunBatch(Invocation batch, Interrupts& interrupts) {
    const Output out(batch.json, &WriteStdout, &WriteStderr);
    const QString path = batch.operands[0];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.message(QStringLiteral("%1: cannot be read").arg(path));
        co_return kFileError;
    }
    QStringList inherited;
    if (batch.json)
        inherited << "--json";
    if (batch.baud)
        inherited << "--baud" << QString::number(*batch.baud);
    if (batch.settingsFile)
        inherited << "--settings" << *batch.settingsFile;
    std::vector<ManifestLine> lines = ParseManifest(QString::fromUtf8(file.readAll()), inherited);
    if (lines.empty()) {
        out.message(QStringLiteral("%1: no sensor named").arg(path));
        co_return kUsage;
    }
    // Two lines on one port would fight over it: the later one is refused.
    std::map<QString, int> firstLine;
    for (ManifestLine& line : lines) {
        const auto [it, fresh] = firstLine.emplace(line.port, line.number);
        if (!fresh && line.parsed.invocation)
            line.parsed = {std::nullopt, false, false,
                           QStringLiteral("port already served by line %1").arg(it->second)};
    }

    const QString base = QFileInfo(path).absolutePath();
    // A deque leaves its elements in place when it grows at the end, so an output handed to a
    // command that is already running stays where it is.
    std::deque<Output> outputs;
    std::vector<std::optional<QCoro::Task<int>>> running(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ManifestLine& line = lines[i];
        outputs.emplace_back(batch.json, &WriteStdout, &WriteStderr, line.port);
        if (!line.parsed.invocation) {
            outputs.back().message(QStringLiteral("line %1: %2").arg(line.number).arg(line.parsed.error));
            continue;
        }
        // Every sensor has its own link and runs at the same time as the others.
        running[i] = RunCommand(*line.parsed.invocation, CommandContext{outputs.back(), interrupts, base});
    }
    // A line without a task keeps kUsage. The tasks are awaited in turn although they run side by
    // side, so the wait lasts as long as the slowest one.
    std::vector<int> codes(lines.size(), kUsage);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (running[i])
            codes[i] = co_await *running[i];

    int worst = kSuccess;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ManifestLine& line = lines[i];
        const int code = codes[i];
        // The codes are compared as numbers, so the largest one becomes the exit code of the
        // batch.
        worst = std::max(worst, code);
        if (batch.json) {
            QJsonObject o;
            o.insert("summary", true);
            o.insert("port", line.port);
            o.insert("line", line.number);
            o.insert("command", line.text);
            o.insert("exit", code);
            o.insert("ok", code == kSuccess);
            out.object(o);
        } else {
            // All three texts go in with one arg() call: a "%2" inside a command's own text is
            // then not taken for a place marker.
            out.line(QStringLiteral("%1\t%2\t%3")
                         .arg(line.port, line.text,
                              code == kSuccess ? QStringLiteral("ok")
                                               : QStringLiteral("failed (exit %1)").arg(code)));
        }
    }
    co_return worst;
}

QCoro::Task<> Main(Invocation invocation, Interrupts& interrupts) {
    int code = kSuccess;
    if (invocation.command == Command::Batch) {
        code = co_await RunBatch(invocation, interrupts);
    } else {
        const Output out(invocation.json, &WriteStdout, &WriteStderr);
        code = co_await RunCommand(invocation, CommandContext{out, interrupts, {}});
    }
    // Makes exec() in RunCli() return this code.
    QCoreApplication::exit(code);
}

} // namespace

int RunCli(int argc, char** argv) {
    SignalBridge bridge;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("korva-cli");
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const ParseResult parsed = ParseArguments(arguments);
    if (parsed.help) {
        WriteStdout(HelpText());
        return kSuccess;
    }
    if (parsed.version) {
        WriteStdout(QStringLiteral("korva-cli %1\n").arg(KORVA_VERSION));
        return kSuccess;
    }
    if (!parsed.invocation) {
        WriteStderr(QStringLiteral("korva-cli: %1\n").arg(parsed.error));
        return kUsage;
    }
    Interrupts interrupts;
    bridge.listen(interrupts);
    // Started from the event loop, so that its exit() is not called before exec().
    std::optional<QCoro::Task<>> main;
    // The lambda and the coroutine refer to objects of this stack frame, which stays until exec()
    // returns.
    QTimer::singleShot(0, [&] { main = Main(*parsed.invocation, interrupts); });
    return QCoreApplication::exec();
}

} // namespace cli

#include "cli/cli_app.h"

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/invocation.h"
#include "cli/output.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStringDecoder>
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

// Whether `bytes` can be a manifest: UTF-8 text without NUL or control characters other than tab, line
// ends and form feed.
bool IsText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != '\t' && c != '\n' && c != '\r' && c != '\f';
    });
}

// A manifest that is not run: its message (and in JSON mode an object with the lines that are wrong).
int RefuseManifest(const Output& out, const QString& path, const QString& error,
                   const QJsonArray& wrong = {}) {
    out.message(QStringLiteral("%1: %2").arg(path, error));
    QJsonObject o;
    o.insert("manifest", path);
    if (!wrong.isEmpty())
        o.insert("wrong_lines", wrong);
    out.outcome(std::move(o), kUsage, error);
    return kUsage;
}

// The lines of one port, one after the other on its link; a line after Ctrl-C is not run.
QCoro::Task<> RunPortLines(const std::vector<std::size_t> indices, const std::vector<ManifestLine>& lines,
                           const std::deque<Output>& outputs, std::vector<int>& codes, Interrupts& interrupts,
                           const QString base) {
    PortLink portLink;
    for (const std::size_t i : indices) {
        if (interrupts.fired()) {
            outputs[i].message(QStringLiteral("line %1 not run: interrupted").arg(lines[i].number));
            codes[i] = kNoAnswer;
            continue;
        }
        // The context and the task are named, not temporaries of the co_await: GCC 12 destroys those twice.
        const CommandContext context{outputs[i], interrupts, base, &portLink};
        QCoro::Task<int> command = RunCommand(*lines[i].parsed.invocation, context);
        codes[i] = co_await command;
    }
}

// Which lines share a port: a device path by the device it names.
QString PortKey(const QString& port) {
    const QString canonical = QFileInfo(port).canonicalFilePath();
    return canonical.isEmpty() ? port : canonical;
}

QCoro::Task<int> RunBatch(Invocation batch, Interrupts& interrupts) {
    const Output out(batch.json, &WriteStdout, &WriteStderr);
    const QString path = batch.operands[0];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.message(QStringLiteral("%1: cannot be read").arg(path));
        co_return kFileError;
    }
    const QByteArray bytes = file.readAll();
    if (!IsText(bytes))
        co_return RefuseManifest(out, path,
                                 "not a text file: a manifest has one line per sensor, PORT COMMAND [ARGS]");
    QStringList inherited;
    if (batch.json)
        inherited << "--json";
    if (batch.baud)
        inherited << "--baud" << QString::number(*batch.baud);
    if (batch.settingsFile)
        inherited << "--settings" << *batch.settingsFile;
    std::vector<ManifestLine> lines = ParseManifest(QString::fromUtf8(bytes), inherited);
    if (lines.empty())
        co_return RefuseManifest(out, path, "no sensor named");

    // The whole manifest is checked before any sensor is touched: a roll-out runs on every line or on none.
    const QString base = QFileInfo(path).absolutePath();
    QJsonArray wrong;
    for (ManifestLine& line : lines) {
        if (line.parsed.invocation) {
            const QString error = CheckBeforehand(*line.parsed.invocation, base);
            if (!error.isEmpty())
                line.parsed = {std::nullopt, false, false, error};
        }
        if (line.parsed.invocation)
            continue;
        out.message(QStringLiteral("%1 line %2 (%3): %4")
                        .arg(path)
                        .arg(line.number)
                        .arg(line.port, line.parsed.error));
        QJsonObject o;
        o.insert("line", line.number);
        o.insert("port", line.port);
        o.insert("command", line.text);
        o.insert("error", line.parsed.error);
        wrong.append(o);
    }
    if (!wrong.isEmpty())
        co_return RefuseManifest(
            out, path,
            QStringLiteral("%1 of %2 lines wrong, no sensor touched").arg(wrong.size()).arg(lines.size()),
            wrong);

    // Every port has its own link and runs at the same time as the others; the lines of one port run in
    // turn, in the manifest's order.
    std::deque<Output> outputs;
    std::vector<QString> ports;
    std::map<QString, std::vector<std::size_t>> byPort;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        outputs.emplace_back(batch.json, &WriteStdout, &WriteStderr, lines[i].port);
        const QString key = PortKey(lines[i].port);
        if (!byPort.contains(key))
            ports.push_back(key);
        byPort[key].push_back(i);
    }
    std::vector<int> codes(lines.size(), kUsage);
    std::vector<QCoro::Task<>> running;
    for (const QString& key : ports)
        running.push_back(RunPortLines(byPort[key], lines, outputs, codes, interrupts, base));
    for (QCoro::Task<>& task : running)
        co_await task;

    int worst = kSuccess;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ManifestLine& line = lines[i];
        const int code = codes[i];
        worst = std::max(worst, code);
        if (batch.json) {
            QJsonObject o;
            o.insert("summary", true);
            o.insert("port", line.port);
            o.insert("line", line.number);
            o.insert("command", line.text);
            out.outcome(std::move(o), code);
        } else {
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
        Output(parsed.json, &WriteStdout, &WriteStderr).outcome({}, kUsage, parsed.error);
        return kUsage;
    }
    Interrupts interrupts;
    bridge.listen(interrupts);
    // Started from the event loop, so that its exit() is not called before exec().
    std::optional<QCoro::Task<>> main;
    QTimer::singleShot(0, [&] { main = Main(*parsed.invocation, interrupts); });
    return QCoreApplication::exec();
}

} // namespace cli

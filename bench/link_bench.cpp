// Figures of the sensor link, printed, never asserted:
//   silent       - CPU time the tool uses while it waits out line-check time-outs on a silent sensor.
//   run          - run mode with its graphs (offscreen) against a simulator that emulates the line time at
//                  `baud`: cycles per second, their ratio to the line's limit (baud / 720), the tool's CPU
//                  time per cycle, replots per second; then the link alone for reference.
//   video        - the same for video mode with 4 blocks a cycle (limit baud / 7280).
//   run-memspeed - run mode against a simulator that answers at once (a pseudo-terminal at memory speed):
//                  the tool's own cost per cycle.
//   rate         - run mode with both graphs drawn against a bare client (request, read 36 bytes, request
//                  again, on its own file descriptor), side by side on one simulator at 19200 and 115200:
//                  alternating rounds, medians and their ratio. Both rates count whole cycles only (the
//                  tool's from its first run request to its last); the drawing frames' mean time is shown.
//   longrun      - run mode, then video mode, at 115200 for the given minutes each: the tool's resident
//                  memory and its cycle rate every minute.
//   rfc2217      - the link's run cycle (SensorLink, one run request carrying PARA0 after the other) over
//                  RFC 2217 through ser2net (chardelay off) on 127.0.0.1 in front of the simulator, against a
//                  bare client on the same server (Telnet reduced to binary mode and the baud rate, then
//                  request, read 36 bytes, request again), at 19200 and 115200 (or the one rate given):
//                  alternating rounds, medians and their ratio, and the median of the rounds' ratios.
// Every live-mode figure also prints the tool's resident memory before and after.
//   cli-monitor  - run mode and korva-cli monitor side by side on one simulator (115200 by default):
//                  alternating rounds, whole cycles a second of each, medians and their ratio.
//   cli-batch    - korva-cli batch with one line, then with one line on each of N simulators (8), each at
//                  19200 with line time: the wall time of both and their ratio.
// Usage: korva-link-bench [silent [count] | run [baud [seconds]] | video [baud [seconds]]
//                          | run-memspeed [seconds] | rate [rounds [seconds]]
//                          | longrun [run-minutes [video-minutes [report-seconds]]]
//                          | cli-monitor [baud [rounds [seconds]]] | cli-batch [sensors [command]]
//                          | rfc2217 [rounds [seconds [baud]]]]
#include "bench_support.h"

#include "core/frame_codec.h"
#include "core/telnet_codec.h"
#include "gui/display/run_mode.h"
#include "gui/display/video_mode.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"
#include "gui/window/user_paths.h"
#include "gui/window/window_operations.h"
#include "link/sensor_link.h"
#include "link/sensor_port.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"
#include "support/reference_link/wait.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::W;

using bench::BaudIndex;
using bench::CpuSeconds;
using bench::StartTool;

// Runs a coroutine to its end from main: the event loop turns until it is done.
template <typename T> T RunToEnd(QCoro::Task<T> task) {
    std::optional<T> result;
    QEventLoop loop;
    auto deliver = [](QCoro::Task<T> t, std::optional<T>* out, QEventLoop* l) -> QCoro::Task<> {
        *out = co_await t;
        l->quit();
    };
    auto running = deliver(std::move(task), &result, &loop);
    if (!result)
        loop.exec();
    return *result;
}

// The process's resident set in kB.
long ResidentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the allocator has handed out and not had back.
long HeapInUseKb() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

int SilentWait(int count) {
    SimProcess sim({"--silent"});
    QTemporaryDir dir;
    if (!sim.started() || !StartTool(sim, dir)) {
        std::fprintf(stderr, "cannot start: %s\n", sim.error().c_str());
        return 1;
    }
    const double wall0 = tk::Timer();
    const double cpu0 = CpuSeconds();
    for (int i = 0; i < count; ++i)
        CheckLine();
    const double wall = tk::Timer() - wall0;
    const double cpu = CpuSeconds() - cpu0;
    std::printf("silent sensor: %d line-check time-outs in %.3f s wall, %.4f s CPU = %.3f %% of one core\n",
                count, wall, cpu, 100.0 * cpu / wall);
    ShutdownApplication(W());
    return 0;
}

struct LiveMode {
    const char* name;
    void (*start)(Window& w); // the start button's release
    int bytesPerCycle;        // both ways; the line's limit is baud / (10 x bytesPerCycle) cycles a second
    int blocks;               // video blocks a cycle (0 in run mode)
};

// Requests in the simulator's log since its mark, counted as the log is read: a run at memory speed logs
// millions of frames, and holding them all would show up in the resident memory measured next.
int CountRequests(const SimProcess& sim, std::uint16_t command, int argument) {
    return static_cast<int>(sim.countReceivedFrames([&](const SimProcess::Bytes& f) {
        return f.size() >= frame::kFrameBytes && frame::WordAt(f.data(), 1) == command &&
               (argument < 0 || frame::WordAt(f.data(), 2) == argument);
    }));
}

// Completed cycles: in run mode every run request but the one that may be unanswered at the stop; in video
// mode the cycles whose last block was requested.
int CompletedCycles(const SimProcess& sim, const LiveMode& mode) {
    if (mode.blocks == 0)
        return std::max(0, CountRequests(sim, frame::CMD_RUN, -1) - 1);
    return CountRequests(sim, frame::CMD_VIDEO_BLOCK, 64 * (mode.blocks - 1));
}

struct Figures {
    int cycles = 0;
    double wall = 0.0;
    double cpu = 0.0;
    long replots = 0;
    tk::FrameStats frames;
    long residentBeforeKb = 0;
    long residentAfterKb = 0;
};

// Runs `body` until `seconds` have passed (it must return once StopRequest is set) and takes the clocks.
template <typename Body> Figures Measure(double seconds, Body body) {
    Figures f;
    const long replots0 = tk::GraphReplotCount(W().shell.mainPanel);
    const tk::FrameStats frames0 = tk::GraphFrameStats(W().shell.mainPanel);
    f.residentBeforeKb = ResidentKb();
    const double wall0 = tk::Timer();
    const double cpu0 = CpuSeconds();
    QTimer stop;
    stop.setSingleShot(true);
    stop.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        f.wall = tk::Timer() - wall0;
        f.cpu = CpuSeconds() - cpu0;
        f.residentAfterKb = ResidentKb();
        W().sensor.stopLiveMode();
    });
    stop.start(static_cast<int>(seconds * 1000));
    body();
    // The mode runs as an operation of the window: the events turn until it has ended.
    while (W().operationsRunning > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.replots = tk::GraphReplotCount(W().shell.mainPanel) - replots0;
    const tk::FrameStats frames1 = tk::GraphFrameStats(W().shell.mainPanel);
    f.frames.frames = frames1.frames - frames0.frames;
    f.frames.seconds = frames1.seconds - frames0.seconds;
    f.frames.longestSeconds = frames1.longestSeconds;
    return f;
}

void PrintFigures(const char* what, const Figures& f, int baud, bool lineTime, int bytesPerCycle) {
    const double rate = f.cycles / f.wall;
    std::printf("  %-28s %6d cycles in %.2f s = %8.1f cycles/s", what, f.cycles, f.wall, rate);
    if (lineTime)
        std::printf(", %5.1f %% of the line's limit", 100.0 * rate * 10.0 * bytesPerCycle / baud);
    std::printf("\n  %-28s tool CPU %.1f %% of one core = %.0f us per cycle", "", 100.0 * f.cpu / f.wall,
                1e6 * f.cpu / std::max(1, f.cycles));
    if (f.replots > 0)
        std::printf("; %.1f replots/s (all graphs)", static_cast<double>(f.replots) / f.wall);
    std::printf("\n  %-28s resident memory %ld kB before, %ld kB after\n", "", f.residentBeforeKb,
                f.residentAfterKb);
}

// Run requests on the window's link one after the other until the measurement ends, nothing decoded or drawn.
QCoro::Task<> LinkAloneRuns() {
    sensorlink::SensorLink* link = W().sensor.line().openLink();
    while (link && !W().sensor.liveModeStopped()) {
        const auto reply = co_await link->runRequest();
        if (!reply.ok())
            break;
    }
}

// A live mode for `seconds`, then for reference the link alone: run frames exchanged one after the other on
// the window's link, nothing decoded or drawn (run mode only).
int MeasureLiveMode(const LiveMode& mode, int baud, bool lineTime, double seconds) {
    bench::Rig rig;
    if (const int rc = bench::StartRig(baud, lineTime, rig); rc != 0)
        return rc;
    SimProcess& sim = *rig.sim;
    const double limit = baud / (10.0 * mode.bytesPerCycle);
    if (lineTime)
        std::printf("%s mode at %d baud with line time (limit %.2f cycles/s):\n", mode.name, baud, limit);
    else
        std::printf("%s mode, no line time (pseudo-terminal at memory speed):\n", mode.name);

    sim.markLog();
    Figures live = Measure(seconds, [&] { mode.start(W()); });
    live.cycles = CompletedCycles(sim, mode);
    PrintFigures(mode.name, live, baud, lineTime, mode.bytesPerCycle);

    if (mode.blocks == 0) {
        // The answer to the live mode's last request may still be on its way: let it arrive first.
        WaitUntil([] { return false; }, 0.3);
        sim.markLog();
        W().sensor.startLiveMode(false);
        Figures link = Measure(seconds, [] { StartOperation(W(), LinkAloneRuns()); });
        link.cycles = std::max(0, CountRequests(sim, frame::CMD_RUN, -1) - 1);
        PrintFigures("link alone (no display)", link, baud, lineTime, mode.bytesPerCycle);
    }
    ShutdownApplication(W());
    return 0;
}

// A client with nothing but the line: CMD_RUN, read the 36-byte answer, CMD_RUN again, on its own descriptor.
// Returns completed cycles a second, or -1 when the device cannot be used or an answer does not come.
double BareClientRate(const std::string& device, int baud, double seconds) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1.0;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    const speed_t speed = baud == 115200  ? B115200
                          : baud == 57600 ? B57600
                          : baud == 38400 ? B38400
                          : baud == 9600  ? B9600
                                          : B19200;
    cfsetspeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    tcflush(fd, TCIOFLUSH);
    std::uint8_t request[frame::kFrameBytes];
    const std::uint16_t data[frame::kDataWords] = {};
    frame::EncodeCommand(request, frame::CMD_RUN, 0, data);
    int cycles = 0;
    const double start = tk::Timer();
    double end = start;
    bool failed = false;
    while ((end = tk::Timer()) - start < seconds) {
        if (::write(fd, request, sizeof request) != static_cast<ssize_t>(sizeof request)) {
            failed = true;
            break;
        }
        std::size_t got = 0;
        std::uint8_t answer[frame::kFrameBytes];
        while (got < sizeof answer) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1500) <= 0) {
                failed = true;
                break;
            }
            const ssize_t n = ::read(fd, answer + got, sizeof answer - got);
            if (n > 0)
                got += static_cast<std::size_t>(n);
        }
        if (failed)
            break;
        ++cycles;
    }
    ::close(fd);
    return failed ? -1.0 : cycles / (end - start);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Run mode with both graphs drawn for `seconds` on the open port: whole cycles a second, from its first run
// request to its last, sent as the answer before it was decoded. Starting the mode (panel set-up) and the
// cycle cut off by the stop stay out of it. `figures` receives the clocks.
double ToolRunRate(SimProcess& sim, double seconds, Figures& figures) {
    const LiveMode run{"run", &StartRunMode, 2 * 36, 0};
    sim.markLog();
    double firstRequest = -1.0;
    double lastRequest = -1.0;
    int requests = 0;
    QObject watch;
    QObject::connect(W().sensor.line().openLink(), &sensorlink::SensorLink::requestWritten, &watch,
                     [&](quint16 command, quint16) {
                         if (command != frame::CMD_RUN || W().sensor.liveModeStopped())
                             return;
                         const double sentAt = tk::Timer();
                         if (firstRequest < 0.0)
                             firstRequest = sentAt;
                         lastRequest = sentAt;
                         ++requests;
                     });
    Figures f = Measure(seconds, [] { StartRunMode(W()); });
    f.cycles = CompletedCycles(sim, run);
    figures = f;
    return lastRequest > firstRequest && requests > 1 ? (requests - 1) / (lastRequest - firstRequest)
                                                      : f.cycles / f.wall;
}

// Run mode with both graphs drawn against the bare client, on the same simulator and line, alternating.
int SideBySide(int rounds, double seconds) {
    SimProcess sim({"--baud", "19200"});
    QTemporaryDir dir;
    if (!sim.started() || !StartTool(sim, dir, BaudIndex(19200))) {
        std::fprintf(stderr, "cannot start: %s\n", sim.error().c_str());
        return 1;
    }
    for (int baud : {19200, 115200}) {
        if (!sim.control("baud " + std::to_string(baud))) {
            std::fprintf(stderr, "the simulator did not take baud %d\n", baud);
            return 1;
        }
        W().sensor.setBaudIndex(static_cast<std::uint16_t>(BaudIndex(baud)));
        RunToEnd(ConnectSensorPort(W(), W().sensor.portNumber(), W().sensor.baudIndex()));
        const double limit = baud / 720.0;
        std::printf("side by side at %d baud (line limit %.2f cycles/s), %d rounds of %.0f s each:\n", baud,
                    limit, rounds, seconds);
        std::vector<double> tool, bare;
        for (int r = 0; r < rounds; ++r) {
            Figures f;
            tool.push_back(ToolRunRate(sim, seconds, f));
            WaitUntil([] { return false; }, 0.2); // the last answer arrives and is dropped
            W().sensor.closePort(W().sensor.portNumber());
            bare.push_back(BareClientRate(sim.linkPath(), baud, seconds));
            RunToEnd(ConnectSensorPort(W(), W().sensor.portNumber(), W().sensor.baudIndex()));
            std::printf(
                "  round %d: run mode %8.2f cycles/s (%.2f with its start; %5.1f replots/s, frames %.2f ms "
                "on average), bare client %8.2f cycles/s, ratio %.4f\n",
                r + 1, tool.back(), f.cycles / f.wall, static_cast<double>(f.replots) / f.wall,
                1e3 * f.frames.seconds / static_cast<double>(std::max(1L, f.frames.frames)), bare.back(),
                tool.back() / bare.back());
            std::fflush(stdout);
        }
        const double mt = Median(tool), mb = Median(bare);
        std::printf("  median: run mode %.2f cycles/s, bare client %.2f cycles/s, ratio %.4f "
                    "(run mode %.1f %% of the line's limit)\n",
                    mt, mb, mt / mb, 100.0 * mt / limit);
        std::fflush(stdout);
    }
    ShutdownApplication(W());
    return 0;
}

// korva-cli monitor on the same simulator: whole cycles a second from its first line's time and cycle to
// its last's (identification and start stay out of it, as they do for run mode); -1 when it failed.
double CliMonitorRate(const std::string& device, int baud, double seconds) {
    QProcess cli;
    cli.start(KORVA_CLI_PATH, {"monitor", "--json", "--port", QString::fromStdString(device), "--baud",
                               QString::number(baud), "--seconds", QString::number(seconds)});
    if (!cli.waitForFinished(static_cast<int>(seconds * 1000) + 10000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "korva-cli monitor failed: %s\n", cli.readAllStandardError().constData());
        cli.kill();
        cli.waitForFinished();
        return -1.0;
    }
    qint64 firstMs = -1, lastMs = -1, firstCycle = 0, lastCycle = 0;
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.contains("cycle"))
            continue;
        const qint64 ms =
            QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        if (firstMs < 0)
            firstMs = ms, firstCycle = o.value("cycle").toInteger();
        lastMs = ms, lastCycle = o.value("cycle").toInteger();
    }
    return lastMs > firstMs
               ? 1000.0 * static_cast<double>(lastCycle - firstCycle) / static_cast<double>(lastMs - firstMs)
               : -1.0;
}

// The window's run mode and korva-cli monitor, side by side on one simulator at `baud`, alternating rounds.
int CliSideBySide(int baud, int rounds, double seconds) {
    SimProcess sim({"--baud", std::to_string(baud)});
    QTemporaryDir dir;
    if (!sim.started() || !StartTool(sim, dir, BaudIndex(baud))) {
        std::fprintf(stderr, "cannot start: %s\n", sim.error().c_str());
        return 1;
    }
    const double limit = baud / 720.0;
    std::printf(
        "run mode and korva-cli monitor at %d baud (line limit %.2f cycles/s), %d rounds of %.0f s:\n", baud,
        limit, rounds, seconds);
    std::vector<double> tool, cli;
    for (int r = 0; r < rounds; ++r) {
        Figures f;
        tool.push_back(ToolRunRate(sim, seconds, f));
        WaitUntil([] { return false; }, 0.2); // the last answer arrives and is dropped
        W().sensor.closePort(W().sensor.portNumber());
        cli.push_back(CliMonitorRate(sim.linkPath(), baud, seconds));
        RunToEnd(ConnectSensorPort(W(), W().sensor.portNumber(), W().sensor.baudIndex()));
        std::printf("  round %d: run mode %8.2f cycles/s, korva-cli monitor %8.2f cycles/s, ratio %.4f\n",
                    r + 1, tool.back(), cli.back(), cli.back() / tool.back());
        std::fflush(stdout);
    }
    const double mt = Median(tool), mc = Median(cli);
    std::printf("  median: run mode %.2f cycles/s, korva-cli monitor %.2f cycles/s, ratio %.4f "
                "(monitor %.1f %% of the line's limit)\n",
                mt, mc, mc / mt, 100.0 * mc / limit);
    ShutdownApplication(W());
    return 0;
}

// korva-cli batch: the same command on one simulator, then on `sensors` of them at once, each with the line
// time of 19200 baud. Wall time of each batch and their ratio (1 would be perfect overlap).
int CliBatch(int sensors, const std::string& command) {
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (int i = 0; i < sensors; ++i) {
        sims.push_back(std::make_unique<SimProcess>(std::vector<std::string>{"--baud", "19200"}));
        if (!sims.back()->started()) {
            std::fprintf(stderr, "cannot start a simulator: %s\n", sims.back()->error().c_str());
            return 1;
        }
    }
    QTemporaryDir dir;
    const auto batch = [&](int count) {
        QString manifest;
        for (int i = 0; i < count; ++i)
            manifest += QString::fromStdString(sims[static_cast<std::size_t>(i)]->linkPath()) + ' ' +
                        QString::fromStdString(command).arg(i) + '\n';
        const QString path = dir.filePath(QStringLiteral("batch%1.txt").arg(count));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(manifest.toUtf8()) != manifest.toUtf8().size())
            return -1.0;
        f.close();
        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        const double start = tk::Timer();
        cli.start(KORVA_CLI_PATH, {"batch", path});
        if (!cli.waitForFinished(120000) || cli.exitCode() != 0)
            return -1.0;
        return tk::Timer() - start;
    };
    std::printf("korva-cli batch '%s' at 19200 baud:\n", command.c_str());
    std::vector<double> one, all;
    for (int round = 0; round < 3; ++round) {
        one.push_back(batch(1));
        all.push_back(batch(sensors));
        std::printf("  round %d: 1 sensor %.3f s, %d sensors %.3f s, ratio %.2f\n", round + 1, one.back(),
                    sensors, all.back(), all.back() / one.back());
        std::fflush(stdout);
    }
    std::printf("  median: 1 sensor %.3f s, %d sensors %.3f s, ratio %.2f\n", Median(one), sensors,
                Median(all), Median(all) / Median(one));
    return 0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The link's run cycle for `seconds`: completed cycles a second, or -1 when a request fails.
QCoro::Task<double> LinkRunRate(sensorlink::SensorLink* link, double seconds) {
    int cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    while ((elapsed = SecondsSince(start)) < seconds) {
        const auto reply = co_await link->runRequest(sensorlink::DataWords{});
        if (!reply.ok())
            co_return -1.0;
        ++cycles;
    }
    co_return cycles / elapsed;
}

// A client with nothing but a socket: Telnet binary mode both ways, the COM-PORT-OPTION and the baud
// rate, then CMD_RUN, read the 36-byte answer (0xFF undoubled), CMD_RUN again. Cycles a second, or -1.
double BareTelnetClientRate(std::uint16_t port, int baud, double seconds) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1.0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1.0;
    }
    telnet::Bytes hello = {telnet::IAC, telnet::WILL, telnet::OPT_BINARY,
                           telnet::IAC, telnet::DO,   telnet::OPT_BINARY,
                           telnet::IAC, telnet::WILL, telnet::OPT_COM_PORT};
    const telnet::Bytes rate = telnet::SetBaudRate(static_cast<std::uint32_t>(baud));
    hello.insert(hello.end(), rate.begin(), rate.end());
    bool failed = ::write(fd, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size());
    telnet::Decoder decoder;
    std::vector<telnet::Event> events;
    telnet::Bytes data;
    // Whatever the server says first (its negotiation, the rate's reply) is read and dropped.
    for (pollfd p{fd, POLLIN, 0}; !failed && ::poll(&p, 1, 300) > 0;) {
        std::uint8_t buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            failed = true;
        else
            decoder.Feed(buffer, static_cast<std::size_t>(n), data, events);
    }
    data.clear();
    std::uint8_t request[frame::kFrameBytes];
    const std::uint16_t words[frame::kDataWords] = {};
    frame::EncodeCommand(request, frame::CMD_RUN, 0, words);
    int cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    while (!failed && (elapsed = SecondsSince(start)) < seconds) {
        if (::write(fd, request, sizeof request) != static_cast<ssize_t>(sizeof request)) {
            failed = true;
            break;
        }
        while (data.size() < frame::kFrameBytes) {
            pollfd p{fd, POLLIN, 0};
            std::uint8_t buffer[512];
            if (::poll(&p, 1, 1500) <= 0) {
                failed = true;
                break;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                failed = true;
                break;
            }
            decoder.Feed(buffer, static_cast<std::size_t>(n), data, events);
        }
        data.clear();
        ++cycles;
    }
    ::close(fd);
    return failed ? -1.0 : cycles / elapsed;
}

// The link over RFC 2217 through ser2net against the bare client on the same server, alternating.
int Rfc2217SideBySide(int rounds, double seconds, int onlyBaud) {
    for (int baud : {19200, 115200}) {
        if (onlyBaud != 0 && baud != onlyBaud)
            continue;
        SimProcess sim({"--baud", std::to_string(baud)});
        if (!sim.started()) {
            std::fprintf(stderr, "cannot start the simulator: %s\n", sim.error().c_str());
            return 1;
        }
        Ser2netProcess server(sim.slaveDevice(), baud);
        if (!server.started()) {
            std::fprintf(stderr, "cannot start ser2net: %s\n", server.error().c_str());
            return 1;
        }
        const std::string url = server.rfc2217Url();
        const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
        sensorlink::SensorLink link(QString::fromStdString(url));
        std::printf(
            "RFC 2217 through ser2net at %d baud (line limit %.2f cycles/s), %d rounds of %.0f s each:\n",
            baud, baud / 720.0, rounds, seconds);
        std::vector<double> tool, bare, ratios;
        for (int r = 0; r < rounds; ++r) {
            if (RunToEnd(link.openAsync(baud)) != 0) {
                std::fprintf(stderr, "the link did not connect: %s\n",
                             link.lineError().toStdString().c_str());
                return 1;
            }
            const double cpu0 = CpuSeconds();
            tool.push_back(RunToEnd(LinkRunRate(&link, seconds)));
            const double cpu1 = CpuSeconds();
            link.close();
            bare.push_back(BareTelnetClientRate(port, baud, seconds));
            const double cpu2 = CpuSeconds();
            std::printf("  round %d: link %8.2f cycles/s (%.0f us CPU a cycle), bare client %8.2f "
                        "cycles/s (%.0f us "
                        "CPU a cycle), ratio %.4f\n",
                        r + 1, tool.back(), 1e6 * (cpu1 - cpu0) / (tool.back() * seconds), bare.back(),
                        1e6 * (cpu2 - cpu1) / (bare.back() * seconds), tool.back() / bare.back());
            ratios.push_back(tool.back() / bare.back());
            std::fflush(stdout);
        }
        const double mt = Median(tool), mb = Median(bare);
        std::printf(
            "  median: link %.2f cycles/s, bare client %.2f cycles/s, ratio %.4f (link %.1f %% of the "
            "line's limit); median of the rounds' ratios %.4f\n",
            mt, mb, mt / mb, 100.0 * mt / (baud / 720.0), Median(ratios));
        std::fflush(stdout);
    }
    return 0;
}

// Counts cycles from the simulator's measurement number (data word 14 of a run reply, n mod 65536).
struct CycleCounter {
    std::uint16_t last = 0;
    long total = 0;
    void Sample() {
        total += static_cast<std::uint16_t>(W().sensor.measurement().spareWord - last);
        last = W().sensor.measurement().spareWord;
    }
};

// One live mode for `minutes`, reporting every minute: resident memory and cycles a second.
void LongLiveMode(const char* name, void (*startMode)(Window& w), double minutes, double reportSeconds) {
    CycleCounter counter;
    counter.last = W().sensor.measurement().spareWord;
    long minuteStart = 0;
    const long rss0 = ResidentKb();
    const long heap0 = HeapInUseKb();
    std::printf("%s mode for %.1f min at 115200: resident memory at the start %ld kB, heap in use %ld kB\n",
                name, minutes, rss0, heap0);
    std::fflush(stdout);
    QTimer sample;
    sample.setTimerType(Qt::PreciseTimer);
    const double start = tk::Timer();
    double minuteClock = start;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        counter.Sample();
        const double now = tk::Timer();
        if (now - minuteClock >= reportSeconds || now - start >= minutes * 60.0) {
            std::printf("  %6.0f s: %8.2f cycles/s, resident %ld kB (%+ld kB since the start), heap in "
                        "use %ld kB "
                        "(%+ld kB)\n",
                        now - start, static_cast<double>(counter.total - minuteStart) / (now - minuteClock),
                        ResidentKb(), ResidentKb() - rss0, HeapInUseKb(), HeapInUseKb() - heap0);
            std::fflush(stdout);
            minuteStart = counter.total;
            minuteClock = now;
        }
        if (now - start >= minutes * 60.0)
            W().sensor.stopLiveMode();
    });
    sample.start(1000);
    // A mode that ends early (a time-out on a machine short of processor time) is started again and
    // counted.
    int restarts = -1;
    while (tk::Timer() - start < minutes * 60.0) {
        ++restarts;
        W().sensor.startLiveMode(false);
        startMode(W());
        while (W().operationsRunning > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    sample.stop();
    if (restarts > 0)
        std::printf("  %s mode ended early %d times (time-outs) and was started again\n", name, restarts);
    const double wall = tk::Timer() - start;
    std::printf("  %s mode: %ld cycles in %.1f s = %.2f cycles/s; resident %ld kB -> %ld kB (%+ld kB)\n",
                name, counter.total, wall, static_cast<double>(counter.total) / wall, rss0, ResidentKb(),
                ResidentKb() - rss0);
    std::fflush(stdout);
}

int LongRun(double runMinutes, double videoMinutes, double reportSeconds) {
    SimProcess sim({"--baud", "115200"});
    QTemporaryDir dir;
    if (!sim.started() || !StartTool(sim, dir, BaudIndex(115200))) {
        std::fprintf(stderr, "cannot start: %s\n", sim.error().c_str());
        return 1;
    }
    if (runMinutes > 0)
        LongLiveMode("run", &StartRunMode, runMinutes, reportSeconds);
    WaitUntil([] { return false; }, 0.3);
    if (videoMinutes > 0)
        LongLiveMode("video", &StartVideoMode, videoMinutes, reportSeconds);
    ShutdownApplication(W());
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: korva-link-bench [silent [count] | run [baud [seconds]] | video [baud "
                 "[seconds]] | run-memspeed [seconds] | rate [rounds [seconds]] | longrun "
                 "[run-minutes [video-minutes [report-seconds]]] | cli-monitor [baud [rounds [seconds]]] "
                 "| cli-batch [sensors [command]] | rfc2217 [rounds [seconds [baud]]]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::WindowScope windowScope;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = args.empty() ? "silent" : args[0];
    auto number = [&](std::size_t i, double fallback) {
        return args.size() > i ? std::stod(args[i]) : fallback;
    };
    // A cycle of run mode is one request and one answer; of video mode also four block requests and answers.
    const LiveMode run{"run", &StartRunMode, 2 * 36, 0};
    const LiveMode video{"video", &StartVideoMode, 2 * 36 + 4 * (36 + 128), 4};
    if (mode == "silent")
        return SilentWait(static_cast<int>(number(1, 10)));
    if (mode == "run")
        return MeasureLiveMode(run, static_cast<int>(number(1, 19200)), true, number(2, 10));
    if (mode == "video")
        return MeasureLiveMode(video, static_cast<int>(number(1, 19200)), true, number(2, 20));
    if (mode == "run-memspeed")
        return MeasureLiveMode(run, 19200, false, number(1, 5));
    if (mode == "rate")
        return SideBySide(static_cast<int>(number(1, 5)), number(2, 5));
    if (mode == "cli-monitor")
        return CliSideBySide(static_cast<int>(number(1, 115200)), static_cast<int>(number(2, 3)),
                             number(3, 5));
    if (mode == "cli-batch")
        return CliBatch(static_cast<int>(number(1, 8)),
                        args.size() > 2 ? args[2] : "get --from eeprom -o p%1.ini");
    if (mode == "longrun")
        return LongRun(number(1, 30), number(2, 10), number(3, 60));
    if (mode == "rfc2217")
        return Rfc2217SideBySide(static_cast<int>(number(1, 5)), number(2, 5),
                                 static_cast<int>(number(3, 0)));
    return Usage();
}

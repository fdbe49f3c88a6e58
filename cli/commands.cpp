/*
 * Runs one parsed command against a sensor and turns its end into an exit code, text lines or a
 * JSON object. RunCommand picks the coroutine for the command. Those that need a sensor open a
 * SensorSession, whose connect() settles port and rate, opens or reuses the line, identifies the
 * sensor and fills `id`, on which the later steps rely. Every such command then leaves through
 * Finish, so message and JSON outcome agree. Ctrl-C reaches a session through Interrupts, and in a
 * batch the lines of one port share a link through the context's portLink.
 */
#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/sensor_port.h"
#include "core/display_math.h"
#include "core/ini.h"
#include "core/parameter_diff.h"
#include "core/parameter_file.h"
#include "core/parameter_names.h"
#include "core/port_texts.h"
#include "core/profile_table.h"
#include "core/record_file_writer.h"
#include "core/recorder_file.h"
#include "core/status_texts.h"
#include "model/identification.h"
#include "model/live_loops.h"
#include "model/parameter_transfer.h"
#include "model/recording.h"
#include "model/sensor.h"
#include "model/user_folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

namespace cli {

using sensorlink::Memory;
using sensorlink::Status;

// Registers a handler and returns the id that remove() takes. An id of -1 means nothing was
// registered, which is why SensorSession's destructor removes ids from 0 up only.
int Interrupts::add(Handler handler) {
    // A command that starts after Ctrl-C is interrupted at once.
    if (fired_) {
        // The handler runs inside add(), before the caller has its id, so whatever it touches must
        // be set up beforehand. SensorSession::connect() therefore has its sensor in place first.
        handler();
        return -1;
    }
    handlers_[next_] = std::move(handler);
    return next_++;
}

void Interrupts::remove(int id) {
    handlers_.erase(id);
}

void Interrupts::fire() {
    // Set before any handler runs, so that a command started as a consequence of one is
    // interrupted in add() rather than registered for a signal that has already been spent.
    fired_ = true;
    // A handler may end its command, which removes other handlers: call a copy.
    const auto handlers = std::exchange(handlers_, {});
    // The exchange above leaves handlers_ empty. Each handler thus runs at most once, and a
    // session that ends later and calls remove() with its old id erases nothing.
    for (const auto& [id, handler] : handlers)
        handler();
}

namespace {

QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A text of the tool's table on one line.
QString OneLine(const char* text) {
    // Line breaks laid out for a window's box become spaces, so that the text can stand inside a
    // one-line message on stderr.
    return QString::fromLatin1(text).replace('\n', ' ');
}

QString StatusText(Status s) {
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a status is added. Ok leaves the switch and yields the last return.
    switch (s) {
    case Status::TimedOut:
        return QStringLiteral("no answer (%1)").arg(QString::fromLatin1(Text(Msg::ReplyTimeout)));
    case Status::WrongReply:
        return "the sensor answered with another reply";
    case Status::PortLost:
        return "the device went away";
    case Status::Stopped:
        return "interrupted";
    case Status::Ok:
        break;
    }
    return "ok";
}

const char* MemoryName(Memory m) {
    return m == Memory::Eeprom ? "EEPROM" : "RAM";
}

Memory MemoryOf(const QString& name) {
    // Any text other than "eeprom", in whatever case, counts as RAM. A caller with free text must
    // ask IsMemoryName first, as RunDiff does, or a file name would be taken for RAM.
    return name.compare("eeprom", Qt::CaseInsensitive) == 0 ? Memory::Eeprom : Memory::Ram;
}

QString PathIn(const QString& baseDirectory, const QString& file) {
    // With the base "/srv/m", "a.ini" becomes "/srv/m/a.ini" while "/tmp/a.ini" stays as it is. An
    // empty base leaves a relative name to the working directory of the process; RunBatch passes
    // the folder of its manifest.
    if (baseDirectory.isEmpty() || QFileInfo(file).isAbsolute())
        return file;
    return QDir(baseDirectory).filePath(file);
}

QString Path(const CommandContext& ctx, const QString& file) {
    return PathIn(ctx.baseDirectory, file);
}

// Ends a command: the error goes to stderr, and in JSON mode `result` (with the error and the exit code)
// to stdout.
int Finish(const CommandContext& ctx, QJsonObject result, int exitCode, const QString& error = {}) {
    // An empty error means there is nothing to say on stderr. The outcome is handed over in either
    // case, so a command must come through here once, as its last step.
    if (!error.isEmpty())
        ctx.out.message(error);
    ctx.out.outcome(std::move(result), exitCode, error);
    return exitCode;
}

const char* VerdictName(model::Verdict v) {
    switch (v) {
    case model::Verdict::Identified:
        return "identified";
    case model::Verdict::NoAnswer:
        return "no-answer";
    case model::Verdict::EchoWithoutSync:
        return "echo-without-sync";
    case model::Verdict::FirmwareNotRead:
        return "firmware-not-read";
    case model::Verdict::OtherSeries:
        return "other-series";
    case model::Verdict::HardwareNotRead:
        return "hardware-not-read";
    case model::Verdict::FirmwareTooOld:
        return "firmware-too-old";
    case model::Verdict::FirmwareTooNew:
        return "firmware-too-new";
    case model::Verdict::PortLost:
        return "port-lost";
    case model::Verdict::Stopped:
        return "interrupted";
    }
    return "?";
}

const char* SeriesName(SensorKind kind, const std::string& firmwareText) {
    switch (kind) {
    case SensorKind::Supported:
        // rfind with position 0 tests for a prefix only. The kind Supported covers two series, and
        // the firmware text tells them apart: whatever does not begin with KORVA-DUO is named
        // KORVA-QZ.
        return firmwareText.rfind("KORVA-DUO", 0) == 0 ? "KORVA-DUO" : "KORVA-QZ";
    case SensorKind::OtherMx:
        return "KORVA-MX";
    case SensorKind::OtherPy:
        return "KORVA-PY";
    case SensorKind::Unknown:
        break;
    }
    return "unknown";
}

// Why the identification did not end in a sensor to work with: the texts the window shows for it.
QString VerdictReason(const model::Identification& id) {
    switch (id.verdict) {
    case model::Verdict::Identified:
        return {};
    case model::Verdict::NoAnswer:
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(Text(Msg::ReplyTimeout)),
                                           OneLine(Text(Msg::NoAnswerHint)));
    case model::Verdict::EchoWithoutSync:
        return QString::fromLatin1(Text(Msg::EchoNotSync));
    case model::Verdict::FirmwareNotRead:
        return QString::fromLatin1(Text(Msg::FirmwareNotRead));
    case model::Verdict::OtherSeries:
        if (id.kind == SensorKind::OtherMx)
            return OneLine(Text(Msg::MxHardwarePopup));
        if (id.kind == SensorKind::OtherPy)
            return OneLine(Text(Msg::PyHardwarePopup));
        return QStringLiteral("not a KORVA-QZ or KORVA-DUO sensor: %1").arg(Qs(id.firmwareText));
    case model::Verdict::HardwareNotRead:
        // Two cases share this verdict. A reply that came but cannot be the sensor's has its fault
        // added in brackets; without a reply, or without a fault found in it, the plain text below
        // is used.
        if (const auto fault = id.hardware ? profiles::HardwareReplyFault(*id.hardware) : std::nullopt)
            return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(Text(Msg::HardwareNotRead)), Qs(*fault));
        return QString::fromLatin1(Text(Msg::HardwareNotRead));
    case model::Verdict::FirmwareTooOld:
        return OneLine(Text(Msg::OlderFirmwarePopup));
    case model::Verdict::FirmwareTooNew:
        return OneLine(Text(Msg::NewerFirmwarePopup));
    case model::Verdict::PortLost:
        return "the device went away";
    case model::Verdict::Stopped:
        return "interrupted";
    }
    return {};
}

int VerdictExit(model::Verdict v) {
    // Whatever is neither identified nor a refusal ends as kNoAnswer, so a lost port or an
    // interruption during the identification has the same exit code as silence, provided IsRefusal
    // does not claim it.
    if (v == model::Verdict::Identified)
        return kSuccess;
    return model::IsRefusal(v) ? kRefused : kNoAnswer;
}

QString VersionText(std::uint16_t version) {
    return Qs(params::FirmwareVersionText(version));
}

// Joined from two adjacent literals at compile time, so KORVA_VERSION has to be a macro that
// expands to a quoted string; a variable would not compile here.
constexpr const char* kProgram = "korva-cli " KORVA_VERSION;

std::chrono::sys_seconds Now() {
    // Rounded down to whole seconds: 12:00:00.900 becomes 12:00:00. A caller that needs the same
    // time in two places must call this once and keep the value, as RunPut does for its backup.
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// The source section of a file written at `time` from the sensor's `memory`.
params::ParameterFileSource SourceAt(const model::Sensor& sensor, Memory memory,
                                     std::chrono::sys_seconds time) {
    return model::FileSource(sensor, memory == Memory::Eeprom ? params::kSourceEeprom : params::kSourceRam,
                             kProgram, time);
}

QJsonObject ProfileObject(const profiles::Profile& p) {
    QJsonObject o;
    o.insert("pixels", p.maxPixel);
    o.insert("video_points", p.videoPointCount);
    o.insert("video_full_scale", p.videoFullScale);
    // Values the profile does not give are left out of the object, not written as null or 0, so a
    // reader has to test for the key. The same holds for the two lists of modes further down.
    if (p.evalWindowMin)
        o.insert("evaluation_window_min_px", *p.evalWindowMin);
    if (p.evalWindowMax)
        o.insert("evaluation_window_max_px", *p.evalWindowMax);
    if (p.lengthResolutionCode)
        o.insert("length_resolution_code", *p.lengthResolutionCode);
    if (p.objective)
        o.insert("objective", *p.objective);
    QJsonArray rs232;
    for (const std::string& item : p.rs232Items)
        rs232.append(Qs(item));
    if (!rs232.isEmpty())
        o.insert("rs232_modes", rs232);
    QJsonArray inputs;
    for (const std::string& item : p.extInputItems)
        inputs.append(Qs(item));
    if (!inputs.isEmpty())
        o.insert("ext_input_modes", inputs);
    return o;
}

QJsonObject IdentificationObject(const model::Identification& id) {
    QJsonObject o;
    o.insert("verdict", VerdictName(id.verdict));
    // Derived from the verdict, not measured on its own. FirmwareTooOld, for instance, gives true,
    // because the sensor got past the echo. PortLost and Stopped do not tell how far the
    // identification came and therefore give false.
    o.insert("echo", id.verdict != model::Verdict::NoAnswer &&
                         id.verdict != model::Verdict::EchoWithoutSync &&
                         id.verdict != model::Verdict::PortLost && id.verdict != model::Verdict::Stopped);
    // Depends on the bytes received, not on the verdict, so the firmware text of a sensor that was
    // refused as another series is still reported.
    if (id.firmwareBytes > 0) {
        o.insert("firmware", Qs(id.firmwareText));
        o.insert("series", SeriesName(id.kind, id.firmwareText));
    }
    // The fields of a reply that cannot be the sensor's are no facts about it: only the fault is told.
    if (id.hardware && !profiles::HardwareReplyFault(*id.hardware)) {
        o.insert("model_code", id.hardware->modelCode);
        o.insert("family", id.hardware->family);
        o.insert("firmware_version", VersionText(id.hardware->firmwareVersion));
        o.insert("max_pixel", id.hardware->maxPixel);
    }
    if (id.profile)
        o.insert("profile", ProfileObject(*id.profile));
    if (!id.identified())
        o.insert("reason", VerdictReason(id));
    return o;
}

// `path` as the user knows it: the file it names, with the home folder as ~.
QString ShownPath(const QString& path) {
    // canonicalFilePath is empty for a file that does not exist, for example when no settings were
    // ever saved; the absolute path then stands in for it.
    QString shown = QFileInfo(path).canonicalFilePath();
    if (shown.isEmpty())
        shown = QFileInfo(path).absoluteFilePath();
    // The home folder is tried as given and with its links resolved, since `shown` may carry
    // either form. The added slash keeps /home/kor from matching /home/korva/a.ini, whereas
    // /home/kor/a.ini loses nine characters and becomes ~/a.ini.
    for (const QString& home : {QDir::homePath(), QFileInfo(QDir::homePath()).canonicalFilePath()})
        if (!home.isEmpty() && home != "/" && shown.startsWith(home + '/'))
            return '~' + shown.mid(home.size());
    return shown;
}

// What a time-out says of the settings file when it gave the port or the rate used ("no answer at 115200
// baud, the rate of port 1 in ~/.config/KORVA-QZ-Vador/QZ-Vador.ini"), so that a rate changed in the window
// is no riddle; empty when the command line gave both.
QString SettingsNote(const QString& file, const settings::SettingsValues& values, const Invocation& inv,
                     const QString& port, int baud) {
    // A value counts as the file's only when the command line did not give it and the file does.
    // With --baud given and the port taken from the file, only the last text applies; when both
    // come from built-in defaults there is no note, as the file is not the cause.
    const bool portFromFile = !inv.port && values.comPort.has_value();
    const bool baudFromFile = !inv.baud && values.baudIndex.has_value();
    const QString shown = ShownPath(file);
    if (portFromFile && baudFromFile)
        return QStringLiteral("no answer at %1 baud, the rate of port %2 in %3").arg(baud).arg(port, shown);
    if (baudFromFile)
        return QStringLiteral("no answer at %1 baud, the rate in %2").arg(baud).arg(shown);
    if (portFromFile)
        return QStringLiteral("no answer on port %1, the port in %2").arg(port, shown);
    return {};
}

// One command's session with a sensor: the model's sensor it opened and identified (or the one an earlier
// line of a batch left open on the port), what ends it on Ctrl-C, and the words of its failures.
class SensorSession {
  public:
    // Keeps a reference, so the context has to outlive the session. The Run coroutines take their
    // context by value for this: it lives in the coroutine's frame and is destroyed after the
    // session, which is a local of the body.
    explicit SensorSession(const CommandContext& ctx) : ctx_(ctx) {}
    // Not copyable because the interrupt handler captures `this`; a copy would hold the same id
    // and remove the handler of the other.
    SensorSession(const SensorSession&) = delete;
    SensorSession& operator=(const SensorSession&) = delete;
    ~SensorSession() {
        // Without this, a Ctrl-C after the command ended would call into a destroyed session,
        // which matters in a batch where the other ports go on.
        if (interruptId_ >= 0)
            ctx_.interrupts.remove(interruptId_);
    }

    // Opens the port and identifies the sensor; kSuccess, or the exit code with `error` set.
    QCoro::Task<int> connect(const Invocation& inv, QString& error) {
        const QString settingsFile = inv.settingsFile ? *inv.settingsFile : DefaultSettingsFile();
        const settings::SettingsValues values = ReadSettings(settingsFile);
        const QString port = inv.port ? *inv.port : DefaultPort(values);
        device = ResolvePort(port, values);
        baud = ChooseBaud(inv.baud, values);
        // Worked out before anything is sent, so that each later time-out of this session can
        // carry it, not just one during the identification.
        settingsNote_ = SettingsNote(settingsFile, values, inv, port, baud);
        const bool reused = reusePortLink();
        if (!reused)
            sensor = std::make_shared<model::Sensor>();
        // A network serial server connects without blocking; a local port opens at once.
        const int opened = reused ? 0 : co_await sensor->openDevice(device.toStdString(), baud);
        // A negative result is the failure. A reused link gets 0 in place of opening and so skips
        // this branch; interruptId_ is still -1 here, and the destructor then has nothing to
        // remove.
        if (opened < 0) {
            error = sensor->onNetwork() ? QStringLiteral("%1: %2").arg(device, sensor->lineError())
                                        : OpenFailureText(sensor->lastOpenFailure());
            co_return kNoAnswer;
        }
        // Only an open line is shared. The link holds a shared_ptr of its own, so the sensor stays
        // open after this session ends and the port's next manifest line can take it. Outside a
        // batch portLink is null and the session is the owner.
        if (ctx_.portLink)
            *ctx_.portLink = PortLink{sensor, device, baud};
        // Each command identifies with the set a fresh sensor holds, also on a batch's sensor left open.
        if (reused)
            sensor->setParameters(params::ParameterSet{});
        // Set ahead of the identification, so that RunIdentify reports verdict and echo also when
        // identifying fails, but not when the port could not be opened.
        opened_ = true;
        // Has to come after `sensor` is set, because interrupt() does nothing without one, and
        // before identify(), so that Ctrl-C can end it. When the signal came while the port was
        // being opened, add() calls interrupt() right here.
        interruptId_ = ctx_.interrupts.add([this] { interrupt(); });
        id = co_await sensor->identify();
        if (!id.identified()) {
            error = VerdictReason(id);
            if (id.verdict == model::Verdict::NoAnswer)
                error = withSettingsNote(error);
            // A real device that someone else also has open: that is likely why nothing sensible came.
            if (id.verdict == model::Verdict::NoAnswer && !device.startsWith("/dev/pts/")) {
                // Pseudo-terminals are left out by the condition above, since the program behind
                // one holds it by design and naming it would explain nothing.
                const QStringList holders = ProcessesHolding(device);
                if (!holders.isEmpty())
                    error += QStringLiteral(" (the port is also open in: %1)").arg(holders.join(", "));
            }
            co_return VerdictExit(id.verdict);
        }
        // An identified sensor whose parameters were not read is still a failure, because RunDiff,
        // RunPut and RunRecord use id.ram without a further check. The first frame that failed
        // gives the reason: frame 0 if it is not Ok, otherwise frame 1.
        if (!id.parametersRead()) {
            error = QStringLiteral("the parameters in RAM were not read: %1")
                        .arg(statusText(id.frame0 != Status::Ok ? id.frame0 : id.frame1));
            co_return kNoAnswer;
        }
        co_return kSuccess;
    }

    // The port was opened (the identification ran).
    bool opened() const { return opened_; }

    // A status as text; a time-out says where the port or rate came from when the settings file gave them.
    QString statusText(Status s) const {
        // Only a time-out gets the note, since a wrong port or rate shows itself as silence.
        return s == Status::TimedOut ? withSettingsNote(StatusText(s)) : StatusText(s);
    }
    // A time-out's message with that note.
    QString withSettingsNote(const QString& message) const {
        return settingsNote_.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, settingsNote_);
    }
    // Parameter values are judged against this limit by RunDiff and RunPut; 1024 stands in when no
    // hardware reply is held.
    std::uint16_t maxPixel() const { return id.hardware ? id.hardware->maxPixel : 1024; }

    // What Ctrl-C sends once the running operation has let go of the line.
    void setInterruptSends(sensorlink::StopSends sends) { interruptSends_ = sends; }
    bool interrupted() const { return interrupted_; }
    // Ends the running operation (and sends what was chosen); a second call does nothing.
    void interrupt() {
        // The flag makes a second call harmless: without it `stopping_` would be replaced while
        // the first stop may still be under way. Without a sensor there is no line to stop.
        if (interrupted_ || !sensor)
            return;
        interrupted_ = true;
        // The task is kept and not awaited, because this runs from a plain callback that cannot
        // suspend. settleLine() waits for it.
        stopping_ = sensor->stop(interruptSends_);
    }
    // Waits until what interrupt() sent is on the line, and until a request a stopped loop left on it has
    // its answer or its time-out: the program that opens the port next must not take that answer for the
    // answer to its own first request.
    QCoro::Task<> settleLine() {
        if (stopping_)
            co_await *stopping_;
        if (sensor)
            co_await sensor->settleOutstanding();
    }

    QString device;
    int baud = 19200;
    // Null until connect() has made or taken one. In a batch it is shared with the port's link, so
    // the end of the session does not by itself close the line.
    std::shared_ptr<model::Sensor> sensor;
    model::Identification id;

  private:
    QString settingsNote_;

    // In a batch: takes the sensor an earlier line of the port left open, when it is open on the same device
    // at the same rate; any other of the port is closed first, so that this one may open the port.
    bool reusePortLink() {
        PortLink* shared = ctx_.portLink;
        if (!shared)
            return false;
        // All three must hold. A link stored at 19200 is no use to a line that asks for 115200,
        // and lineOpen() catches a device that went away during an earlier line. Otherwise the
        // link is cleared below, which drops its hold on the old sensor before the port is opened
        // anew.
        if (shared->sensor && shared->sensor->lineOpen() && shared->device == device &&
            shared->baud == baud) {
            sensor = shared->sensor;
            return true;
        }
        *shared = {};
        return false;
    }

    const CommandContext& ctx_;
    int interruptId_ = -1;
    bool opened_ = false;
    bool interrupted_ = false;
    // Stays at Nothing during the identification; RunMonitor and RunRecord choose the dummy frame
    // only once they are connected.
    sensorlink::StopSends interruptSends_ = sensorlink::StopSends::Nothing;
    std::optional<QCoro::Task<sensorlink::Outcome<>>> stopping_;
};

QJsonObject SensorObject(const SensorSession& s) {
    QJsonObject o;
    o.insert("device", s.device);
    o.insert("baud", s.baud);
    return o;
}

// ports -------------------------------------------------------------------------------------------------

QString StableName(const QString& device) {
    // Resolved so that it can be compared with the targets of the links below. A device that is
    // gone gives an empty path, as does a dangling link, and the test for empty keeps these two
    // from matching each other.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // The links in this folder point to device nodes, which Qt lists only with QDir::System. They
    // come sorted by name, so when several name the same device the first one is returned each
    // time.
    const QDir dir("/dev/serial/by-id");
    for (const QFileInfo& link :
         dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (!canonical.isEmpty() && link.canonicalFilePath() == canonical)
            return link.absoluteFilePath();
    return {};
}

int RunPorts(const CommandContext& ctx) {
    auto ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        // Compared as text, so ttyUSB10 comes before ttyUSB2; the point is an order that does not
        // change from call to call.
        return a.systemLocation() < b.systemLocation();
    });
    QJsonArray list;
    for (const QSerialPortInfo& info : ports) {
        const QString stable = StableName(info.systemLocation());
        QJsonObject o;
        o.insert("device", info.systemLocation());
        if (!stable.isEmpty())
            o.insert("by_id", stable);
        if (!info.description().isEmpty())
            o.insert("description", info.description());
        list.append(o);
        if (!ctx.out.json()) {
            QString line = info.systemLocation();
            if (!stable.isEmpty())
                line += '\t' + stable;
            if (!info.description().isEmpty())
                line += '\t' + info.description();
            ctx.out.line(line);
        }
    }
    // Finding nothing is an answer, not a failure: the hint goes out as a message, the JSON list
    // is empty and the exit code is still kSuccess.
    if (ports.isEmpty())
        ctx.out.message("no serial devices found");
    QJsonObject result;
    result.insert("ports", list);
    return Finish(ctx, result, kSuccess);
}

// identify ----------------------------------------------------------------------------------------------

QCoro::Task<int> RunIdentify(Invocation inv, CommandContext ctx) {
    SensorSession sensor(ctx);
    QString error;
    const int connected = co_await sensor.connect(inv, error);
    // Unlike the other commands this one does not return when connect() fails, since a failed
    // identification is what the user wants to see. Device and rate are reported even if the port
    // did not open.
    QJsonObject result = SensorObject(sensor);
    if (sensor.opened()) {
        const QJsonObject id = IdentificationObject(sensor.id);
        // The fields are merged into the top level beside device and baud, whose names
        // IdentificationObject does not use; an equal key would be replaced.
        for (auto it = id.begin(); it != id.end(); ++it)
            result.insert(it.key(), it.value());
    }
    if (!ctx.out.json() && sensor.opened()) {
        const model::Identification& id = sensor.id;
        ctx.out.line(QStringLiteral("device: %1 at %2 baud").arg(sensor.device).arg(sensor.baud));
        // Taken from the JSON object, so that the rule about which verdicts count as an echo
        // stands in one place.
        ctx.out.line(QStringLiteral("echo: %1").arg(result.value("echo").toBool() ? "ok" : "failed"));
        if (id.firmwareBytes > 0) {
            ctx.out.line(QStringLiteral("firmware: %1").arg(Qs(id.firmwareText)));
            ctx.out.line(QStringLiteral("series: %1").arg(SeriesName(id.kind, id.firmwareText)));
        }
        if (id.hardware && !profiles::HardwareReplyFault(*id.hardware)) {
            ctx.out.line(QStringLiteral("model code: %1").arg(id.hardware->modelCode));
            ctx.out.line(QStringLiteral("family: %1").arg(id.hardware->family));
            ctx.out.line(
                QStringLiteral("firmware version: %1").arg(VersionText(id.hardware->firmwareVersion)));
        }
        if (id.profile) {
            const profiles::Profile& p = *id.profile;
            QString profile =
                QStringLiteral("%1 pixels, %2 video points").arg(p.maxPixel).arg(p.videoPointCount);
            if (p.evalWindowMin && p.evalWindowMax)
                profile += QStringLiteral(", evaluation window %1..%2 px")
                               .arg(*p.evalWindowMin)
                               .arg(*p.evalWindowMax);
            if (p.lengthResolutionCode)
                profile += QStringLiteral(", length resolution code %1").arg(*p.lengthResolutionCode);
            if (p.objective)
                profile += QStringLiteral(", objective %1").arg(*p.objective);
            ctx.out.line(QStringLiteral("profile: %1").arg(profile));
        }
        ctx.out.line(QStringLiteral("verdict: %1").arg(VerdictName(id.verdict)));
    }
    // The prefix follows the exit code: kRefused gives "refused: ...", any other failure "failed:
    // ...". A sensor whose parameters were not read shows the verdict "identified" and yet ends
    // here with "failed" and kNoAnswer.
    co_return Finish(ctx, result, connected,
                     error.isEmpty()
                         ? QString()
                         : QStringLiteral("%1: %2").arg(connected == kRefused ? "refused" : "failed", error));
}

// get ---------------------------------------------------------------------------------------------------

QJsonObject ParametersObject(const params::ParameterSet& set) {
    QJsonObject o;
    // Goes through the document that also makes the parameter file, so the keys in JSON are the
    // ones a file has, and a new key in PARA0 or PARA1 appears here by itself.
    const ini::Document doc = params::ParameterDocument(set);
    for (const char* section : {"PARA0", "PARA1"}) {
        QJsonObject s;
        for (const std::string& key : doc.Keys(section))
            s.insert(Qs(key), static_cast<qint64>(doc.GetInt(section, key).value_or(0)));
        o.insert(section, s);
    }
    return o;
}

QCoro::Task<int> RunGet(Invocation inv, CommandContext ctx) {
    SensorSession sensor(ctx);
    QString error;
    QJsonObject result;
    // Put in before connecting, so that the JSON object of a failure names the memory too.
    result.insert("from", inv.memory);
    if (const int c = co_await sensor.connect(inv, error); c != kSuccess)
        co_return Finish(ctx, result, c, error);
    const Memory memory = MemoryOf(inv.memory);
    // RAM is asked again here, although the identification has just read it; RunDiff takes that
    // earlier set instead.
    const model::ParameterRead read = co_await sensor.sensor->readParameters(memory, sensor.id.ram);
    if (!read.ok())
        co_return Finish(ctx, result, kNoAnswer,
                         QStringLiteral("reading the parameters from %1: %2")
                             .arg(MemoryName(memory), sensor.statusText(read.status())));
    result.insert("parameters", ParametersObject(read.set));
    const params::ParameterFileSource source = SourceAt(*sensor.sensor, memory, Now());
    // No file name and "-" both mean stdout. In JSON mode the file's text is held back there, as
    // it would break the stream of objects; the values are already in `parameters`.
    if (inv.outputFile.isEmpty() || inv.outputFile == "-") {
        // The file's bytes on stdout, so that redirecting them gives the same file as -o.
        if (!ctx.out.json()) {
            const std::string text = params::ParameterDocument(read.set, source).Serialize();
            ctx.out.text(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        }
        co_return Finish(ctx, result, kSuccess);
    }
    const QString path = Path(ctx, inv.outputFile);
    result.insert("file", path);
    if (!params::SaveParameterFile(read.set, source, path.toStdString()))
        co_return Finish(ctx, result, kFileError, QStringLiteral("%1: cannot be written").arg(path));
    if (!ctx.out.json())
        ctx.out.message(QStringLiteral("%1 parameters written to %2").arg(MemoryName(memory), path));
    co_return Finish(ctx, result, kSuccess);
}

// diff and put ------------------------------------------------------------------------------------------

QJsonArray DifferencesArray(const std::vector<params::FieldDifference>& diffs, const char* first,
                            const char* second) {
    QJsonArray list;
    for (const auto& d : diffs) {
        QJsonObject o;
        o.insert("section", d.section);
        o.insert("key", d.key);
        o.insert("name", Qs(params::ShownFieldName(d.key)));
        // A side that gives no value (a key its file lacks or cannot be read) is null, and says why.
        const auto side = [&](const char* name, std::uint32_t value, params::Given given) {
            // The keys are built from the side's name: a key that file a lacks gives "a": null and
            // "a_missing": true, so a script can tell it from a real 0. RunPut uses the names
            // from/to and sent/held in the same way.
            if (given == params::Given::Missing) {
                o.insert(name, QJsonValue::Null);
                o.insert(QStringLiteral("%1_missing").arg(name), true);
            } else if (given == params::Given::Unreadable) {
                o.insert(name, QJsonValue::Null);
                o.insert(QStringLiteral("%1_unreadable").arg(name), true);
            } else if (d.slope) {
                // A slope goes out as the formatted text with its unit in a key of its own,
                // whereas the other fields are plain numbers. Readers have to expect both types.
                o.insert(name, params::FieldValueText(value, true).c_str());
            } else {
                o.insert(name, static_cast<qint64>(value));
            }
        };
        side(first, d.first, d.firstGiven);
        side(second, d.second, d.secondGiven);
        if (d.slope)
            o.insert("unit", "um/pixel");
        list.append(o);
    }
    return list;
}

// A field as the window's pages name it, with its section and key in parameter files:
// "Tol. upper [pixel] (PARA0 Upper-Tolerance)".
QString FieldShown(const params::FieldDifference& d) {
    return QStringLiteral("%1 (%2 %3)").arg(Qs(params::ShownFieldName(d.key)), d.section, d.key);
}

void PrintDifferences(const Output& out, const std::vector<params::FieldDifference>& diffs,
                      const char* between) {
    const QString unit = QStringLiteral(" um/pixel");
    for (const auto& d : diffs) {
        if (d.firstGiven == params::Given::Value && d.secondGiven == params::Given::Value) {
            // `between` joins the two values: "10 -> 12" for a dry run, "10 | 12" for a diff, "10
            // sent, sensor holds 12" after a failed check. The unit stands once, behind the second
            // value.
            out.line(QStringLiteral("%1: %2 %3 %4%5")
                         .arg(FieldShown(d), Qs(params::FieldValueText(d.first, d.slope)), between,
                              Qs(params::FieldValueText(d.second, d.slope)), d.slope ? unit : QString()));
            continue;
        }
        // One side gives no value: it is named as such, the other has its unit beside it.
        const auto side = [&](std::uint32_t value, params::Given given) {
            if (given == params::Given::Missing)
                return QStringLiteral("missing");
            if (given == params::Given::Unreadable)
                return QStringLiteral("unreadable");
            return Qs(params::FieldValueText(value, d.slope)) + (d.slope ? unit : QString());
        };
        out.line(
            QStringLiteral("%1: %2 %3 %4")
                .arg(FieldShown(d), side(d.first, d.firstGiven), between, side(d.second, d.secondGiven)));
    }
}

QString NotReadText(const QString& path) {
    return QStringLiteral("%1: %2").arg(path, QString::fromLatin1(Text(Msg::ParametersNotReadFromFile)));
}

// A parameter file into `set`; kSuccess, or kFileError with `error` set. A file read in part is refused
// unless `partial`; then its report goes to stderr. Values are judged against `maxPixel`, the identified
// sensor's; without one the file is taken as written.
int LoadFile(const Output& out, const QString& path, params::ParameterSet& set,
             std::optional<std::uint16_t> maxPixel, bool partial, QString& error,
             params::ParameterFileReport* reportOut = nullptr) {
    // The values go into `set` before it is known whether the file is complete. After kFileError
    // the set may therefore be partly changed and must not be used.
    const auto report = params::LoadParameterFile(set, path.toStdString(), maxPixel);
    if (!report) {
        error = NotReadText(path);
        return kFileError;
    }
    // Copied before completeness is judged, so that a caller who accepts partial files learns
    // which keys were missing.
    if (reportOut)
        *reportOut = *report;
    if (report->Complete())
        return kSuccess;
    const params::PartialReadTexts texts = params::DescribePartialRead(*report, 1000);
    // The list of what was wrong is preferred, the short status is used when there is none. Line
    // breaks become spaces to keep the message on one line.
    const QString what = Qs(texts.list.empty() ? texts.status : texts.list).replace('\n', ' ');
    if (!partial) {
        error = QStringLiteral("%1 is read only in part (give --partial to use it all the same): %2")
                    .arg(path, what);
        return kFileError;
    }
    out.message(QStringLiteral("%1 is read only in part: %2").arg(path, what));
    return kSuccess;
}

// A put's file, looked at before any sensor is: kSuccess, or kFileError with `error` set. What validation
// would change depends on the sensor's pixel count and is judged once it is known.
int ProbePutFile(const Output& out, const QString& path, bool partial, QString& error) {
    params::ParameterSet probe;
    if (!partial)
        return LoadFile(out, path, probe, std::nullopt, false, error);
    // With --partial only a file that cannot be read at all is turned down here. The report of
    // what is missing is not printed, because RunPut loads the file a second time and would then
    // say it twice.
    if (!params::LoadParameterFile(probe, path.toStdString(), std::nullopt)) {
        error = NotReadText(path);
        return kFileError;
    }
    return kSuccess;
}

bool IsMemoryName(const QString& operand) {
    // These two words name a memory in whatever case, so a file called "ram" has to be given as
    // "./ram" to be compared.
    return operand.compare("ram", Qt::CaseInsensitive) == 0 ||
           operand.compare("eeprom", Qt::CaseInsensitive) == 0;
}

QCoro::Task<int> RunDiff(Invocation inv, CommandContext ctx) {
    const QString a = inv.operands[0];
    const QString b = inv.operands[1];
    QJsonObject result;
    result.insert("a", a);
    result.insert("b", b);
    std::unique_ptr<SensorSession> sensor;
    QString error;
    // The session exists only when an operand names a memory. Two files are compared without
    // opening a port, and the code below may use `sensor` only behind the same test.
    if (IsMemoryName(a) || IsMemoryName(b)) {
        sensor = std::make_unique<SensorSession>(ctx);
        if (const int c = co_await sensor->connect(inv, error); c != kSuccess)
            co_return Finish(ctx, result, c, error);
    }
    // Files are compared as written; only a sensor's profile judges their values.
    const std::optional<std::uint16_t> maxPixel =
        sensor ? std::optional<std::uint16_t>(sensor->maxPixel()) : std::nullopt;
    params::ParameterSet sets[2];
    // A file's report, so that a key it lacks is compared as missing, not by the value its set holds.
    std::optional<params::ParameterFileReport> reports[2];
    const QString operands[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QString& operand = operands[i];
        if (IsMemoryName(operand)) {
            const Memory memory = MemoryOf(operand);
            if (memory == Memory::Ram) {
                // The identification has read RAM already, and connect() returned kSuccess only
                // because that worked, so no second request is needed.
                sets[i] = sensor->id.ram;
                continue;
            }
            const model::ParameterRead read = co_await sensor->sensor->readParameters(memory, sensor->id.ram);
            if (!read.ok())
                co_return Finish(ctx, result, kNoAnswer,
                                 QStringLiteral("reading the parameters from %1: %2")
                                     .arg(MemoryName(memory), sensor->statusText(read.status())));
            sets[i] = read.set;
            continue;
        }
        reports[i].emplace();
        // Partial files are accepted here, unlike in RunPut without --partial: missing keys are
        // part of the answer, nothing is written, and the report filled in through the last
        // argument lets the comparison name them.
        if (const int loaded =
                LoadFile(ctx.out, Path(ctx, operand), sets[i], maxPixel, true, error, &*reports[i]);
            loaded != kSuccess)
            co_return Finish(ctx, result, loaded, error);
    }
    const auto diffs = params::DiffParameterSets(sets[0], reports[0] ? &*reports[0] : nullptr, sets[1],
                                                 reports[1] ? &*reports[1] : nullptr);
    result.insert("equal", diffs.empty());
    result.insert("differences", DifferencesArray(diffs, "a", "b"));
    if (!ctx.out.json())
        PrintDifferences(ctx.out, diffs, "|");
    // Differences are a result and not an error, so no error text is given; the exit code alone
    // tells a script that the two sides are not equal.
    co_return Finish(ctx, result, diffs.empty() ? kSuccess : kDifferences);
}

// The order protects what the sensor holds: probe the file, connect, load and validate, read the
// target memory, back it up, and only then write and read back. Each step returns on failure, so
// nothing before the write changes a parameter.
QCoro::Task<int> RunPut(Invocation inv, CommandContext ctx) {
    const QString path = Path(ctx, inv.operands[0]);
    const Memory memory = MemoryOf(inv.memory);
    QJsonObject result;
    result.insert("file", path);
    result.insert("to", inv.memory);
    result.insert("dry_run", inv.dryRun);
    // The file is looked at before the sensor is, so that a file that cannot be used touches nothing.
    QString error;
    if (const int probed = ProbePutFile(ctx.out, path, inv.partial, error); probed != kSuccess)
        co_return Finish(ctx, result, probed, error);
    SensorSession sensor(ctx);
    if (const int c = co_await sensor.connect(inv, error); c != kSuccess)
        co_return Finish(ctx, result, c, error);
    // Keys the file lacks keep what RAM holds, as in the window, whose set the file is read into.
    params::ParameterSet set = sensor.id.ram;
    // This second load judges the values against the pixel count of the connected sensor. A file
    // that passed the probe may therefore still be refused here, before anything is written.
    if (const int loaded = LoadFile(ctx.out, path, set, sensor.maxPixel(), inv.partial, error);
        loaded != kSuccess)
        co_return Finish(ctx, result, loaded, error);
    // Covers the values kept from RAM as well as those of the file. The same validated set is then
    // compared, written and verified; validating later would make the listed changes differ from
    // what is sent.
    params::Validate(set, sensor.maxPixel());

    // What the target memory holds now. For RAM that is the set from the identification; EEPROM
    // may differ from it and is read on its own.
    params::ParameterSet held = sensor.id.ram;
    if (memory == Memory::Eeprom) {
        const model::ParameterRead read = co_await sensor.sensor->readParameters(memory, sensor.id.ram);
        if (!read.ok())
            co_return Finish(ctx, result, kNoAnswer,
                             QStringLiteral("reading the parameters from %1: %2")
                                 .arg(MemoryName(memory), sensor.statusText(read.status())));
        held = read.set;
    }
    const auto changes = params::DiffParameterSets(held, set);
    // Reported for a real write as well as for a dry run. An empty list does not skip the write:
    // only --dry-run ends the command early.
    result.insert("changes", DifferencesArray(changes, "from", "to"));
    if (inv.dryRun) {
        if (!ctx.out.json()) {
            PrintDifferences(ctx.out, changes, "->");
            if (changes.empty())
                ctx.out.message(
                    QStringLiteral("%1 already holds the file's parameters").arg(MemoryName(memory)));
        }
        co_return Finish(ctx, result, kSuccess);
    }

    // What EEPROM held is kept before it is overwritten; without a backup nothing is written.
    if (memory == Memory::Eeprom && !inv.noBackup) {
        // One time for both uses, so that the source section inside the backup and the time passed
        // for the backup itself cannot differ by a second.
        const std::chrono::sys_seconds now = Now();
        const model::BackupOutcome backup = model::WriteBackup(
            model::BackupDirectory(QCoreApplication::applicationDirPath().toStdString()), held,
            SourceAt(*sensor.sensor, memory, now), sensor.sensor->profile().firmwareVersion, now);
        if (!backup.ok())
            co_return Finish(ctx, result, kFileError,
                             QStringLiteral("the backup of EEPROM, %1, %2; nothing was written (give "
                                            "--no-backup to write without one)")
                                 .arg(Qs(backup.path), Qs(backup.error)));
        // Stays in `result` for the returns that follow, so a write or check that fails afterwards
        // still tells where the old contents are.
        result.insert("backup_file", Qs(backup.path));
        if (!ctx.out.json())
            ctx.out.message(QStringLiteral("EEPROM backed up to %1").arg(Qs(backup.path)));
    }

    const model::ParameterWrite written = co_await sensor.sensor->writeParameters(memory, set);
    if (!written.ok())
        co_return Finish(ctx, result, kNoAnswer,
                         QStringLiteral("writing the parameters to %1: %2")
                             .arg(MemoryName(memory), sensor.statusText(written.status())));
    // Reads the memory back with a request of its own, since an answered write does not show what
    // is now held. A failed read is reported apart from a mismatch: then it is unknown whether the
    // write took effect, and "verified" is absent rather than false.
    const model::Verification check = co_await sensor.sensor->verifyParameters(memory, set);
    if (!check.readBack.ok())
        co_return Finish(ctx, result, kNoAnswer,
                         QStringLiteral("reading the parameters back from %1: %2")
                             .arg(MemoryName(memory), sensor.statusText(check.readBack.status())));
    result.insert("verified", check.mismatches.empty());
    if (!check.mismatches.empty()) {
        // The list is in fields while the count in the message below is in words of the memory, so
        // the two numbers need not agree.
        const auto wrong = params::DiffParameterSets(set, check.readBack.set);
        result.insert("mismatches", DifferencesArray(wrong, "sent", "held"));
        if (!ctx.out.json())
            PrintDifferences(ctx.out, wrong, "sent, sensor holds");
        co_return Finish(ctx, result, kDifferences,
                         QStringLiteral("%1 does not hold what was sent: %2 word(s) differ")
                             .arg(MemoryName(memory))
                             .arg(check.mismatches.size()));
    }
    if (!ctx.out.json())
        ctx.out.message(
            QStringLiteral("%1 written to %2 and read back: the same").arg(path, MemoryName(memory)));
    co_return Finish(ctx, result, kSuccess);
}

// monitor -----------------------------------------------------------------------------------------------

QString UtcTimestamp(std::chrono::system_clock::time_point t) {
    // Cut to milliseconds and written in UTC, so 1500 ms after the epoch gives
    // 1970-01-01T00:00:01.500Z. Lines from several ports can thus be ordered whatever the local
    // time zone.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// One cycle's values under the names the text line and the JSON object share, each with its unit in its name
// where it has one: positions in pixels, the length in millimetres.
struct CycleField {
    const char* name;
    QJsonValue value;
    // Equal to `value` for whole numbers. For the length it is rounded to a fixed number of
    // decimals, while the JSON value keeps the full double.
    QString text;
};

std::vector<CycleField> CycleFields(const model::RunCycle& c, std::uint16_t lengthResolutionCode) {
    const MeasurementValues& m = c.values;
    // The length count is micrometres, or tenths of them with LengthResolutionCode 4: as the window shows it.
    const double lengthMm = display::LengthValue(m.measLength, lengthResolutionCode);
    // One decimal place per step of the count: a micrometre is 0.001 mm, a tenth of one 0.0001 mm.
    // A count of 12345 thus shows as 12.345, or as 1.2345 with code 4, and no digit is lost.
    const int lengthDecimals = lengthResolutionCode == 4 ? 4 : 3;
    const auto whole = [](const char* name, qint64 v) { return CycleField{name, v, QString::number(v)}; };
    // The order here is that of the text line. A QJsonObject sorts its keys, so in JSON only the
    // names count; renaming one changes both outputs.
    return {whole("cycle", static_cast<qint64>(c.cycle)),
            whole("measured_value_px", m.measValue),
            whole("left_edge_px", m.leftEdge),
            whole("right_edge_px", m.rightEdge),
            {"length_mm", lengthMm, QString::number(lengthMm, 'f', lengthDecimals)},
            whole("edge_count", m.edgeCount),
            whole("set_point_px", c.teachValue),
            whole("tolerance_px", m.reportedTolerance),
            whole("power_level", m.powerLevel),
            whole("held_maximum_px", m.heldMaximum),
            whole("held_minimum_px", m.heldMinimum),
            whole("output_state", m.outputState),
            whole("trigger_pixel_count", m.triggerPixelCount)};
}

QJsonObject CycleObject(const model::RunCycle& c, std::uint16_t lengthResolutionCode) {
    QJsonObject o;
    o.insert("time", UtcTimestamp(c.received));
    for (const CycleField& f : CycleFields(c, lengthResolutionCode))
        o.insert(f.name, f.value);
    return o;
}

QString CycleLine(const model::RunCycle& c, std::uint16_t lengthResolutionCode) {
    QString line = UtcTimestamp(c.received);
    for (const CycleField& f : CycleFields(c, lengthResolutionCode))
        line += QStringLiteral(" %1=%2").arg(QLatin1String(f.name), f.text);
    return line;
}

QCoro::Task<int> RunMonitor(Invocation inv, CommandContext ctx) {
    SensorSession sensor(ctx);
    QString error;
    if (const int c = co_await sensor.connect(inv, error); c != kSuccess)
        co_return Finish(ctx, SensorObject(sensor), c, error);
    // Ctrl-C is STOP: the running request ends and the dummy frame follows once it has let go of the line.
    sensor.setInterruptSends(sensorlink::StopSends::DummyFrame);
    // RUN's press: the dummy frame, then run mode.
    if (const auto dummy = co_await sensor.sensor->sendDummyFrame(); !dummy.ok())
        co_return Finish(ctx, SensorObject(sensor), kNoAnswer, sensor.statusText(dummy.status));

    // Tells a stop by the deadline from one by other causes, as the loop reports both as Stopped.
    bool timeUp = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timeUp = true;
        // Ends the loop without sending the dummy frame that Ctrl-C sends. settleLine() below
        // still waits for a request that was left unanswered.
        auto stopping = sensor.sensor->stop(sensorlink::StopSends::Nothing);
    });
    // Seconds may be a fraction: 2.5 gives 2500 ms, and what is left below a millisecond is cut
    // off. Without --seconds the timer never starts.
    if (inv.seconds)
        deadline.start(std::chrono::milliseconds(static_cast<long long>(*inv.seconds * 1000.0)));

    // Without a code the length is shown with three decimals, as for each code other than 4.
    const std::uint16_t lengthCode =
        sensor.id.profile ? sensor.id.profile->lengthResolutionCode.value_or(0) : std::uint16_t{0};
    std::uint64_t cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    const model::LoopEnd end = co_await sensor.sensor->runMeasurements([&](const model::RunCycle& c) {
        cycles = c.cycle;
        if (ctx.out.json())
            ctx.out.object(CycleObject(c, lengthCode));
        else
            ctx.out.line(CycleLine(c, lengthCode));
        // Returning false ends the loop after this cycle: with 10 samples asked for, cycle 9
        // returns true and cycle 10 false. The cycle is printed before the test, so the last one
        // is not lost.
        return !inv.samples || static_cast<long long>(c.cycle) < *inv.samples;
    });
    // Stopped before the line is settled, so that the deadline cannot fire into that wait. The
    // duration is taken before it too, otherwise waiting for a late answer would lower the rate.
    deadline.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    co_await sensor.settleLine();

    QJsonObject summary = SensorObject(sensor);
    summary.insert("cycles", static_cast<qint64>(cycles));
    summary.insert("seconds", seconds);
    summary.insert("cycles_per_second", seconds > 0 ? static_cast<double>(cycles) / seconds : 0.0);
    summary.insert("summary", true);
    // 50 cycles in two seconds read "50 cycles in 2.00 s (25.0 a second)". A duration of zero
    // gives a rate of 0 rather than a division by it.
    const QString figures = QStringLiteral("%1 cycles in %2 s (%3 a second)")
                                .arg(cycles)
                                .arg(seconds, 0, 'f', 2)
                                .arg(seconds > 0 ? static_cast<double>(cycles) / seconds : 0.0, 0, 'f', 1);
    if (end == model::LoopEnd::TimedOut)
        co_return Finish(
            ctx, summary, kNoAnswer,
            sensor.withSettingsNote(
                QStringLiteral("%1 after %2").arg(QString::fromLatin1(Text(Msg::LineTimeout)), figures)));
    if (end == model::LoopEnd::PortLost)
        co_return Finish(ctx, summary, kNoAnswer,
                         QStringLiteral("the device went away after %1").arg(figures));
    // Left for a stop that neither the deadline nor Ctrl-C asked for, which counts as a failure.
    // Ctrl-C itself is the normal way to end monitoring and gives kSuccess, unlike in RunRecord.
    if (end == model::LoopEnd::Stopped && !timeUp && !sensor.interrupted())
        co_return Finish(ctx, summary, kNoAnswer, QStringLiteral("stopped after %1").arg(figures));
    ctx.out.message(figures);
    co_return Finish(ctx, summary, kSuccess);
}

// record ------------------------------------------------------------------------------------------------

QCoro::Task<int> RunRecord(Invocation inv, CommandContext ctx) {
    const QString path = Path(ctx, inv.operands[0]);
    QJsonObject result;
    result.insert("file", path);
    const std::string file = path.toStdString();
    // Asked before the sensor is touched, so that a forgotten --force costs no connection. With
    // --force the old file is not removed yet.
    if (recorder::FileExists(file) && !inv.force)
        co_return Finish(ctx, result, kFileError,
                         QStringLiteral("%1 exists (give --force to replace it)").arg(path));
    SensorSession sensor(ctx);
    QString error;
    if (const int c = co_await sensor.connect(inv, error); c != kSuccess)
        co_return Finish(ctx, result, c, error);
    // The mode in RAM is the one that counts, and it is never changed here. Modes 2 and 3 get the
    // window's own text, any other than 0 the one below; both are told before the old file is
    // deleted.
    const std::uint16_t mode = sensor.id.ram.para1.rs232Mode;
    if (mode == 2 || mode == 3)
        co_return Finish(ctx, result, kUsage,
                         QStringLiteral("%1 (RS-232-Mode %2)")
                             .arg(QString::fromLatin1(Text(Msg::RecordingNotPossibleBox)))
                             .arg(mode));
    if (mode != 0)
        co_return Finish(
            ctx, result, kUsage,
            QStringLiteral("RS-232-Mode is %1: korva-cli records in mode 0 (STATIC), where it asks "
                           "for each sample")
                .arg(mode));

    recorder::FileError fileError;
    // Only now, with the sensor connected and its mode accepted, is the old recording given up. A
    // run that fails earlier leaves it as it was.
    if (recorder::FileExists(file) && !recorder::DeleteFile(file, &fileError))
        co_return Finish(ctx, result, kFileError,
                         QStringLiteral("%1: %2").arg(path, Qs(recorder::FileErrorStatusText(fileError))));
    // Needs `samples` to be present and no greater than 65535, because it is dereferenced without
    // a test and narrowed to 16 bits.
    const model::PreparedRecording prepared = model::PrepareRecording(
        mode, inv.increment, static_cast<std::uint16_t>(*inv.samples), sensor.id.ram,
        sensor.id.hardware ? sensor.id.hardware->modelCode : std::uint16_t{0}, QDateTime::currentDateTime());
    recorder::RecordFileWriter writer;
    if (!model::BeginRecordFile(writer, file, prepared.header))
        co_return Finish(
            ctx, result, kFileError,
            QStringLiteral("%1: %2").arg(path, Qs(recorder::FileErrorStatusText(writer.LastError()))));

    // The recorder's stop button sends the dummy frame on its press.
    sensor.setInterruptSends(sensorlink::StopSends::DummyFrame);
    const recorder::RecordingPlan& plan = prepared.plan;
    const bool widthLine = prepared.widthLine;
    std::uint32_t taken = 0;
    bool fileFailed = false;
    const model::LoopEnd end = co_await sensor.sensor->recordSamples(
        {std::chrono::duration<double>(plan.increment), plan.sampleCount},
        [&](const model::RecordedSample& s) {
            // One write per line: whatever was answered is in the file, also when the program is killed.
            if (!writer.Append(recorder::SampleLine(s.sample, widthLine))) {
                // Returning false ends the loop, but its result does not say why, so the flag
                // carries the reason out of the callback.
                fileFailed = true;
                return false;
            }
            // Moved on only after the line was written, so `taken` counts lines in the file: if
            // the write of sample 8 fails, 7 are reported as kept.
            taken = s.index;
            return true;
        });
    co_await sensor.settleLine();
    // Read before Close(), so that the error of a failed write is the one reported. An error from
    // closing is used only when every write had succeeded.
    fileError = writer.LastError();
    const bool closed = writer.Close();
    if (!closed && !fileFailed) {
        fileFailed = true;
        fileError = writer.LastError();
    }
    result.insert("samples_kept", static_cast<qint64>(taken));
    result.insert("samples_planned", static_cast<qint64>(plan.sampleCount));
    // Tested ahead of the loop's end: a failed write has stopped the loop itself, and reporting
    // that as a stop would hide the full disk or the like behind it.
    if (fileFailed)
        co_return Finish(ctx, result, kFileError,
                         QStringLiteral("%1: %2").arg(path, Qs(recorder::FileErrorStatusText(fileError))));
    const QString counted =
        QStringLiteral("%1 of %2 samples kept in %3").arg(taken).arg(plan.sampleCount).arg(path);
    switch (end) {
    case model::LoopEnd::Done:
        result.insert("outcome", "completed");
        ctx.out.message(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(Text(Msg::RecorderCompleted)), counted));
        co_return Finish(ctx, result, kSuccess);
    case model::LoopEnd::Stopped:
        result.insert("outcome", "stopped");
        // A stop without Ctrl-C was not asked for by the user and counts as a failure; with it,
        // kInterrupted tells a script that the file has fewer samples than planned.
        if (!sensor.interrupted())
            co_return Finish(ctx, result, kNoAnswer, counted);
        // Ctrl-C before the planned samples: the file is whole, but shorter than asked for.
        co_return Finish(
            ctx, result, kInterrupted,
            QStringLiteral("%1 %2").arg(QString::fromLatin1(Text(Msg::RecorderStopped)), counted));
    case model::LoopEnd::TimedOut:
        result.insert("outcome", "timeout");
        co_return Finish(ctx, result, kNoAnswer,
                         sensor.withSettingsNote(QStringLiteral("%1 %2").arg(
                             QString::fromLatin1(Text(Msg::RecorderTimeout)), counted)));
    case model::LoopEnd::PortLost:
        result.insert("outcome", "port-lost");
        co_return Finish(ctx, result, kNoAnswer, QStringLiteral("the device went away: %1").arg(counted));
    }
    co_return kNoAnswer;
}

} // namespace

QString CheckBeforehand(const Invocation& invocation, const QString& baseDirectory) {
    QString error;
    if (invocation.command == Command::Put) {
        // Swallows all output, because RunBatch prints the returned error itself, with the
        // manifest line it belongs to.
        const Output quiet(
            false, [](const QString&) {}, [](const QString&) {});
        // The exit code is not needed: a refused file always leaves a text in `error`, and an
        // empty one means the line may run. Other commands are not looked at here and return
        // empty.
        ProbePutFile(quiet, PathIn(baseDirectory, invocation.operands[0]), invocation.partial, error);
    }
    return error;
}

// Takes both arguments by value because a coroutine may outlive the expression that started it;
// references to temporaries would dangle after the first suspension.
QCoro::Task<int> RunCommand(Invocation invocation, CommandContext context) {
    switch (invocation.command) {
    case Command::Ports:
        co_return RunPorts(context);
    case Command::Identify:
        co_return co_await RunIdentify(std::move(invocation), context);
    case Command::Get:
        co_return co_await RunGet(std::move(invocation), context);
    case Command::Put:
        co_return co_await RunPut(std::move(invocation), context);
    case Command::Diff:
        co_return co_await RunDiff(std::move(invocation), context);
    case Command::Monitor:
        co_return co_await RunMonitor(std::move(invocation), context);
    case Command::Record:
        co_return co_await RunRecord(std::move(invocation), context);
    case Command::Batch:
        // A batch is run by its own coroutine elsewhere. Reaching this case means that a manifest
        // line names another batch, which ends as a usage error without opening a port.
        break;
    }
    context.out.message("batch cannot be nested");
    co_return kUsage;
}

} // namespace cli

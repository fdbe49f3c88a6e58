// One sensor's link: it owns its line (a serial port, or a connection to a network serial server, chosen by
// the port's name), the 36-byte receive framing and every frame on the wire.
// Operations are coroutines that wait on the port and on timers, never in a nested event loop; a queue
// keeps exactly one of them on the line at a time. Each returns a typed outcome; texts are the caller's.
#pragma once
#include "core/frame_codec.h"
#include "core/link_outcome.h"
#include "core/parameter_set.h"
#include "core/profile_table.h"
#include "core/slope_words.h"
#include "link/line_wakeup.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sensorlink {

class LineTransport;
class SerialTransport;
class NetworkTransport;

class SensorLink : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kDefaultReplyTimeout{1500};
    static constexpr int kQueueBytes = 4096;
    static constexpr int kFirmwareTextBytes = sensorlink::kFirmwareTextBytes;
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{5000};

    // `devicePath` is a serial device, `tcp://HOST:PORT` (a raw socket on a serial server, whose line
    // settings the server keeps) or `rfc2217://HOST:PORT` (Telnet with the COM-PORT-OPTION).
    explicit SensorLink(QString devicePath, QObject* parent = nullptr);
    // Closes the port. Destroy a link only when none of its operations is running (see busy()).
    ~SensorLink() override;
    SensorLink(const SensorLink&) = delete;
    SensorLink& operator=(const SensorLink&) = delete;

    const QString& devicePath() const { return devicePath_; }
    // Closes the port and points the link at another device or server (named as for the constructor),
    // keeping the link, and so every operation that holds it, alive.
    void setDevicePath(QString devicePath);
    // Opens the device at `baudRate`, 8N1, no flow control, a 4096-byte read buffer, both queues flushed and
    // the 36-byte framing on. Returns 0 or a negative open result (serial::OpenResult, link/open_result.h).
    // A network port opens with openAsync() only: here it gives ERR_INVALID_PARAMETER at once.
    int open(qint32 baudRate);
    // Opens any port without blocking: a serial device as open() does; a network server is connected
    // within the connect time-out and, over RFC 2217, set to `baudRate` 8N1 without flow control (over raw
    // TCP the server keeps its own settings). 0 or a negative open result, the reason in lineError().
    QCoro::Task<int> openAsync(qint32 baudRate);
    // Closes the port; a connect under way ends with ERR_PORT_NOT_OPEN. A wait in progress ends in PortLost,
    // even when the port is open again by the time it resumes.
    void close();
    bool isOpen() const;
    // An operation holds the line, waits for it or waits on the sensor: the link must not go yet.
    bool busy() const { return lineHeld_ || !queue_.empty() || !waiters_.empty(); }
    // The line's rate; over raw TCP the rate the link was opened with, which the server may not share.
    qint32 baudRate() const;
    // The port's name is a network server.
    bool isNetworkPort() const;
    // False over raw TCP (and over a Telnet server that refused the COM-PORT-OPTION): the server's line
    // settings are fixed, and changeBaudRate() sends nothing.
    bool canChangeBaudRate() const;
    // Why the last open failed or the line was lost, as the system or the server connection put it; empty
    // when nothing failed.
    QString lineError() const;
    // A network server that has not answered a connect within this is given up (5 s; tests shorten it).
    void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    std::chrono::milliseconds connectTimeout() const { return connectTimeout_; }

    // Every wait on the sensor ends in TimedOut once more than this has passed (1.5 s; tests shorten it).
    void setReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout_ = timeout; }
    std::chrono::milliseconds replyTimeout() const { return replyTimeout_; }

    // The frame words of the link: the payload of the commands whose data the caller does not prepare (the
    // line check, firmware and hardware requests, reset of extremes, calibration start and exit, objective)
    // and the target of every decoded reply, as the protocol has it.
    ReplyWords frameWords() const;

    // CMD_DUMMY: the frame still leaving goes out whole first, the input is flushed, the 36 bytes written
    // and drained. Ok when all 36 were written, else PortLost. Never answered, never stopped once started.
    QCoro::Task<Outcome<>> sendDummyFrame();
    // CMD_ECHO with frame 0 of `set`.
    QCoro::Task<Outcome<EchoWords>> echoCheck(params::ParameterSet set);
    // CMD_FIRMWARE_INFO with the framing off; the text is read raw.
    QCoro::Task<Outcome<FirmwareText>> readFirmwareText();
    // CMD_HARDWARE_INFO. Ok for a generic reply with reply code 10, WrongReply for any other reply (the
    // words it brought are in `value` when it was a generic one).
    QCoro::Task<Outcome<profiles::HardwareInfo>> readHardwareInfo();
    // CMD_READ_RAM or CMD_READ_EEPROM for frame 0 or 1, carrying that frame of `current`. Only a generic
    // reply with the sync word in word 0 or 1, or word 1 echoing the command, ends the wait.
    QCoro::Task<Outcome<DataWords>> readParameterFrame(Memory memory, std::uint16_t frameIndex,
                                                       params::ParameterSet current);
    // CMD_WRITE_RAM or CMD_WRITE_EEPROM with that frame of `set`; the output queue is not flushed first.
    QCoro::Task<Outcome<>> writeParameterFrame(Memory memory, std::uint16_t frameIndex,
                                               params::ParameterSet set);
    // CMD_RUN carrying the frame words as they stand (the line check, the first request of run mode).
    QCoro::Task<Outcome<ReplyWords>> runRequest();
    // CMD_RUN carrying `data` (PARA0 in run mode). The measurement words of the run reply.
    QCoro::Task<Outcome<ReplyWords>> runRequest(DataWords data);
    // `blocks` CMD_VIDEO_BLOCK requests from pixel 0 in steps of 64, with the framing off; ends at the first
    // block that fails and before the next block once stop() was called.
    QCoro::Task<Outcome<VideoBlocks>> readVideoBlocks(int blocks, std::uint16_t selector);
    // CMD_RECORD carrying frame 0 of `set`; Ok with the sample's words for a record reply, else WrongReply.
    QCoro::Task<Outcome<ReplyWords>> recordRequest(params::ParameterSet set);
    // Record frames the sensor sends by itself (a triggered recording): forgets every frame received so
    // far, with both queues flushed, so that only those coming afterwards count.
    QCoro::Task<Outcome<>> forgetSentRecords();
    // The words of the last frame received when it was a record frame the sensor sent by itself since the
    // last take (then forgotten), else none. With `flushOutputQueue` the output queue is flushed as it is
    // taken.
    QCoro::Task<Outcome<std::optional<ReplyWords>>> takeSentRecord(bool flushOutputQueue);
    // CMD_SAVE_AUTO_VTHD: the automatic video threshold, with `curveSwitch` in data word 0. Ok once any
    // reply frame came.
    QCoro::Task<Outcome<>> saveAutoThreshold(std::uint16_t threshold, std::uint16_t curveSwitch);
    // CMD_TEACH carrying PARA0's words.
    QCoro::Task<Outcome<>> teach(DataWords para0);
    // CMD_RESET_MAXMIN.
    QCoro::Task<Outcome<>> resetExtremes();
    using Calibration = CalibrationCommand;
    // CMD_CALIBRATION; saving carries `slopes`. The slopes the sensor reports.
    QCoro::Task<Outcome<CalibrationSlopes>> calibration(Calibration step, CalibrationSlopes slopes = {});
    // CMD_OBJECTIVE with the objective type as argument.
    QCoro::Task<Outcome<>> changeObjective(std::uint16_t objectiveType);
    // CMD_SET_BAUDRATE at the old rate; once confirmed the port is opened again at the new one. The value is
    // the open result then (PortLost when it is negative). Over RFC 2217 the server's line is set to the new
    // rate instead, the connection staying. Where canChangeBaudRate() is false nothing is sent: WrongReply
    // with ERR_INVALID_PARAMETER.
    QCoro::Task<Outcome<int>> changeBaudRate(std::uint16_t baudIndex);

    // Waits for the answer to a request that stop() cut short, or for its time-out; Ok at once when none is
    // outstanding. Sends nothing.
    QCoro::Task<Outcome<>> settleOutstanding();

    // Ends the running operation (Stopped) and those waiting for the line; what is asked afterwards runs.
    // With DummyFrame the dummy frame goes out as soon as the running operation has let go of the line;
    // the task gives its outcome (Ok at once with Nothing).
    QCoro::Task<Outcome<>> stop(StopSends sends);
    // A raw read (video blocks, the firmware text) holds the line: a frame request now would wait for it.
    bool readingRaw() const { return rawReading_; }

    // How many times stop() was called: a loop of operations compares it with the count at its start, so
    // that a stop that came between two of its operations (after one had its answer) ends it as well.
    std::uint64_t stopCount() const { return stopEpoch_; }

    // A tap on the receive framing: every piece it takes is shown to the observer before the input is
    // flushed (for tests and diagnostics; it changes nothing on the line).
    void setFrameObserver(std::function<void(const std::uint8_t* bytes, int count)> observer) {
        frameObserver_ = std::move(observer);
    }
    // The serial port behind a local line (its settings and last error); null for a network line.
    const QSerialPort* serialPort() const;

  signals:
    // The device or the server went away: reported once, the port is already closed, lineError() says
    // why; open() (openAsync() for a network port) may be tried again.
    void portLost();
    // All 36 bytes of a command frame were handed to the port (the moment the "waiting" texts appear).
    void requestWritten(quint16 command, quint16 argument);

  private:
    // Byte access for the waiting exchanges the link's tests compare its frames with
    // (tests/support/reference_link): only test code defines SensorLinkBytes. The framing keeps the 36-byte
    // rule.
    friend class SensorLinkBytes;
    void setFraming(bool on) { framing_ = on; }
    // Writes and hands the bytes to the driver at once; the number accepted.
    int writeBytes(const std::uint8_t* data, int count);
    // Reads up to `count` of the bytes waiting, never blocking.
    int readBytes(std::uint8_t* data, int count);
    int bytesWaiting() const { return waitingBytes(); }
    // The bytes waiting plus those the driver holds that the port has not taken in yet.
    int bytesReceived() const;
    void clearInput() { flushInput(); }
    void clearOutput() { flushOutput(); }
    // Waits until the bytes written have left the port, the driver and the UART, at most the reply time-out.
    QCoro::Task<bool> drainWritten() { return drainOutput(); }

    struct QueuedTurn {
        LineWakeup wake;
        bool granted = false;
    };
    // Holds the line for one operation and hands it on when it goes out of scope.
    class LineTurn {
      public:
        LineTurn() = default;
        explicit LineTurn(SensorLink* link) : link_(link) {}
        LineTurn(LineTurn&& other) noexcept : link_(std::exchange(other.link_, nullptr)) {}
        LineTurn(const LineTurn&) = delete;
        LineTurn& operator=(const LineTurn&) = delete;
        LineTurn& operator=(LineTurn&&) = delete;
        ~LineTurn() {
            if (link_)
                link_->releaseLine();
        }

      private:
        SensorLink* link_ = nullptr;
    };
    // The outcome of asking for the line: with status Ok the turn holds it.
    struct HeldLine {
        Status status = Status::Ok;
        LineTurn turn;
    };
    // A request whose wait stop() cut short: its answer may still come.
    struct Outstanding {
        std::chrono::steady_clock::time_point deadline;
        int rawBytes = 0; // bytes it awaits raw, 0 for a frame
    };
    struct Transaction {
        std::uint16_t command = 0;
        std::uint16_t argument = 0;
        int awaited = -1;        // ReplyStatus that ends the wait, -1 any reply
        bool flushOutput = true; // some commands flush only the input queue
        bool checkReplyHeader = false;
        int required = -1; // with any reply awaited: the ReplyStatus it must have, else WrongReply
    };

    using Clock = std::chrono::steady_clock;

    // Waits for the line in asking order. Ok with the line held; Stopped when stop() came after `epoch`,
    // PortLost when the port is closed. With `settle`, a stopped request's answer (or its time-out) is
    // awaited first, so that one request at most is ever outstanding.
    QCoro::Task<HeldLine> takeLine(std::uint64_t epoch, bool settle = true);
    void releaseLine();
    // Resumes when done() holds (Ok), more than `timeout` has passed (TimedOut), the port is closed
    // (PortLost) or, when `epoch` is given, stop() was called after it (Stopped).
    QCoro::Task<Status> waitUntil(std::function<bool()> done, Clock::duration timeout,
                                  std::optional<std::uint64_t> epoch);
    // Waits until the bytes written have left the port, the driver and the UART, at most the reply time-out.
    QCoro::Task<bool> drainOutput();
    QCoro::Task<Status> transact(Transaction t, std::uint64_t epoch);
    QCoro::Task<Outcome<>> exchange(std::uint16_t command, std::uint16_t argument);
    // One run request, carrying `data` or, without it, the frame words as they stand.
    QCoro::Task<Outcome<ReplyWords>> requestRun(std::optional<DataWords> data);
    // Reads one video block raw into `out`.
    QCoro::Task<Status> readVideoBlock(std::uint16_t start, std::uint16_t selector, std::uint64_t epoch,
                                       std::vector<std::uint16_t>& out);
    QCoro::Task<Outcome<>> writeDummyFrame();

    bool stopped(std::uint64_t epoch) const { return epoch != stopEpoch_; }
    bool writeCommandFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t* data);
    void flushInput();
    void flushOutput();
    int waitingBytes() const;
    // Flushed queues around the framing switched on, as after every open.
    void configureLine();
    void useTransportFor(const QString& devicePath);
    bool onNetwork() const { return onNetwork_; }
    void onReadyRead();
    void onLineLost();
    void wakeOperation();
    void markOutstanding(int rawBytes);
    // A raw answer cut short with `bytesToCome` of it not yet read (nothing is outstanding at 0 or less).
    void markRawOutstanding(int bytesToCome);
    // After a raw read: the framing comes back on, unless the answer to a request stop() cut short is
    // still to come raw (its bytes are then dropped as they complete).
    void endRawRead();

    QString devicePath_;
    // The line in use, one of the two below: each is a child of the link, made when first needed.
    LineTransport* line_ = nullptr;
    SerialTransport* serial_ = nullptr;
    NetworkTransport* network_ = nullptr;
    bool onNetwork_ = false; // the line in use is network_
    std::chrono::milliseconds replyTimeout_ = kDefaultReplyTimeout;
    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;

    // Receive framing: on, every 36 bytes waiting are one reply; off while a raw reply is read.
    bool framing_ = true;
    bool rawReading_ = false; // a raw read holds the line
    std::uint8_t replyFrame_[frame::kFrameBytes] = {};
    std::uint16_t frameWords_[frame::kFrameWords] = {};
    int replyStatus_ = frame::REPLY_NONE;
    std::optional<Outstanding> outstanding_;

    // The line: held by one operation, the others wait in asking order.
    bool lineHeld_ = false;
    std::deque<QueuedTurn*> queue_;
    // stop() counts up; an operation asked before it is stopped.
    std::uint64_t stopEpoch_ = 0;
    // close() counts up: a wait that began before it ends in PortLost.
    std::uint64_t closings_ = 0;
    // The waits in progress: the operation's that holds the line, and a drain of the older code paths.
    std::vector<LineWakeup*> waiters_;
    std::function<void(const std::uint8_t*, int)> frameObserver_;
};

} // namespace sensorlink

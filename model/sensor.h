// One sensor as the tool knows it and drives it: the line to it (a port number mapped to a serial device or
// a network serial server, and the link opened on it), the connection the user chose, what was read from it,
// and every exchange with it. The program that drives a sensor creates one for it; two sensors are two of
// these. The front ends reach the line only through it: what goes on the wire for an action is one of its
// operations, each a coroutine with a typed outcome.
#pragma once
#include "core/link_outcome.h"
#include "core/measurement.h"
#include "core/parameter_set.h"
#include "core/port_diagnosis.h"
#include "core/profile.h"
#include "core/profile_table.h"
#include "core/record_sample.h"
#include "core/slope_words.h"
#include "model/identification.h"
#include "model/line_sequence.h"
#include "model/live_loops.h"
#include "model/parameter_transfer.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sensorlink {
class SensorPort;
class SensorLink;
} // namespace sensorlink

namespace model {

// Every wait on the sensor lasts this long before it counts as a time-out.
constexpr double kReplyTimeout = 1.5; // seconds
// The sensor needs this pause between the steps of its identification.
constexpr double kIdentifyStepPause = 0.05; // seconds

class Sensor : public QObject {
    Q_OBJECT
  public:
    explicit Sensor(QObject* parent = nullptr);
    // Closes the port. Destroy a sensor only when none of its operations runs.
    ~Sensor() override;
    Sensor(const Sensor&) = delete;
    Sensor& operator=(const Sensor&) = delete;

    // --- What the tool knows of the sensor -----------------------------------------------------------------

    // The connection in use: its port number, baud-rate index (1 19200 ... 4 115200) and type (0 RS-232,
    // 1 network server), with the server fields as the user typed them.
    std::uint16_t portNumber() const { return portNumber_; }
    std::uint16_t baudIndex() const { return baudIndex_; }
    int commType() const { return commType_; }
    const std::string& netText1() const { return netText1_; }
    const std::string& netText2() const { return netText2_; }
    void setPortNumber(std::uint16_t number);
    void setBaudIndex(std::uint16_t index);
    void setCommType(int type);
    void setServerFields(std::string text1, std::string text2);
    // The firmware text the last identification read, at most 72 characters.
    const std::string& firmwareInfo() const { return firmwareInfo_; }
    // The parameter set: read from the sensor, loaded from a file or edited on the pages; what SEND writes.
    const params::ParameterSet& params() const { return params_; }
    void setParameters(const params::ParameterSet& set);
    // Changes the set in place (one field edited, a frame taken in), told as one change.
    void editParameters(const std::function<void(params::ParameterSet&)>& edit);
    // The sensor-dependent bounds and scales, from the hardware information the identification read.
    const ProfileState& profile() const { return profile_; }
    // The profile of the model that the last valid hardware reply named (what the panels adapt to); none
    // before one came.
    const std::optional<profiles::Profile>& modelProfile() const { return modelProfile_; }
    // A profile given whole (tests arrange a sensor with it).
    void setProfile(const ProfileState& profile);
    // The open device went away (unplugged, hung up); cleared by the next attempt to open a port.
    bool portLost() const { return portLost_; }

    // How long every wait on the sensor lasts before it counts as a time-out (from the next open on); tests
    // shorten it.
    double replyTimeout() const { return replyTimeout_; }
    void setReplyTimeout(double seconds) { replyTimeout_ = seconds; }
    // Every fixed pause of the protocol lasts this many times its length; 1 in the tool, tests against the
    // simulator shorten it.
    double pauseScale() const { return pauseScale_; }
    void setPauseScale(double scale) { pauseScale_ = scale; }
    // A pause of the protocol, `seconds` long at scale 1.
    std::chrono::milliseconds scaledPause(double seconds) const;
    // Keeps the exchanges of one user action together on the line: a live mode's requests wait until the
    // hold goes.
    QCoro::Task<LineSequence::Hold> keepTogether() { return lineSequence_.take(); }

    // --- The line ---------------------------------------------------------------------------------------

    // Port number -> device path or server address; numbers without an entry map to /dev/ttyS<N-1>.
    void setPortMap(std::map<int, std::string> map);
    const std::map<int, std::string>& portMap() const;
    std::string devicePathFor(int port) const;
    // Opens port `number` at `baud` (8N1, no handshake, the receive framing on, both queues empty), closing
    // any port open before; a network server connects without blocking. 0 or a negative open result
    // (core/open_result.h); lastOpenFailure() says why it failed.
    QCoro::Task<int> openPort(int number, qint32 baud);
    // Opens a device or server named directly (a path, tcp://HOST:PORT or rfc2217://HOST:PORT) as the
    // port in use.
    QCoro::Task<int> openDevice(const std::string& device, qint32 baud);
    const portcheck::OpenFailure& lastOpenFailure() const;
    // The port in use (portNumber) is open.
    bool portOpen() const;
    // A port is open: the one in use, or one that an attempt opened.
    bool lineOpen() const;
    // The number and device of the port opened last (0 and empty before the first open).
    int openedPortNumber() const;
    std::string openedDevice() const;
    // Closes the port when it is `number` (the port in use, or one an attempt opened).
    void closePort(int number);
    void close();
    // The port opened last is a network serial server.
    bool onNetwork() const;
    // The line's rate can be changed (not over raw TCP, nor a Telnet server that refused the
    // COM-PORT-OPTION).
    bool canChangeBaudRate() const;
    // The rate a local serial port is open at; none for a network line or a closed port.
    std::optional<qint32> serialBaudRate() const;
    // Why the last open failed or the line was lost, as the system or the server put it.
    QString lineError() const;
    // A raw read (video blocks, the firmware text) holds the line: a frame request now would wait for it.
    bool readingRaw() const;
    // Sees each 36-byte piece the receive framing takes, on every port opened (for tests and diagnostics).
    void setFrameObserver(std::function<void(const std::uint8_t* bytes, int count)> observer);
    // The line itself, for the tests and benchmarks that watch or break it.
    sensorlink::SensorPort& line() { return *line_; }

    // --- Operations: each waits on the line as a coroutine; PortLost at once when no port is open --------

    // The dummy frame (36 bytes never answered) that ends what the sensor was doing.
    QCoro::Task<sensorlink::Outcome<>> sendDummyFrame();
    // A run request carrying the link's frame words as they stand (the line check).
    QCoro::Task<sensorlink::Outcome<sensorlink::ReplyWords>> runRequest();
    // `blocks` video blocks with `selector`, as far as they come.
    QCoro::Task<sensorlink::Outcome<sensorlink::VideoBlocks>> readVideoBlocks(int blocks,
                                                                              std::uint16_t selector);
    // One parameter frame of `memory`, the request carrying that frame of `current`.
    QCoro::Task<sensorlink::Outcome<sensorlink::DataWords>>
    readParameterFrame(sensorlink::Memory memory, std::uint16_t frameIndex, params::ParameterSet current);
    // Record frames the sensor sends by itself: those received so far are forgotten.
    QCoro::Task<sensorlink::Outcome<>> forgetSentRecords();
    // The automatic video threshold, with `curveSwitch` in data word 0.
    QCoro::Task<sensorlink::Outcome<>> saveAutoThreshold(std::uint16_t threshold, std::uint16_t curveSwitch);
    // TEACH carrying PARA0's words.
    QCoro::Task<sensorlink::Outcome<>> teach(sensorlink::DataWords para0);
    // The reset of the extremes.
    QCoro::Task<sensorlink::Outcome<>> resetExtremes();
    // One step of the width calibration; saving carries `slopes`. The slopes the sensor reports.
    QCoro::Task<sensorlink::Outcome<CalibrationSlopes>> calibration(sensorlink::CalibrationCommand step,
                                                                    CalibrationSlopes slopes = {});
    // The objective type.
    QCoro::Task<sensorlink::Outcome<>> changeObjective(std::uint16_t objectiveType);
    // The sensor's baud rate, then the line's: the open result as the value once confirmed.
    QCoro::Task<sensorlink::Outcome<int>> changeBaudRate(std::uint16_t baudIndex);
    // Ends the running operation and those waiting for the line; with DummyFrame the dummy frame follows.
    // Ok at once when no port is open.
    QCoro::Task<sensorlink::Outcome<>> stop(sensorlink::StopSends sends);
    // Waits for the answer to a request that stop() cut short, or its time-out. Sends nothing.
    QCoro::Task<sensorlink::Outcome<>> settleOutstanding();

    // The identification (model/identification.h), each request carrying the parameter set as it stands,
    // with the protocol's step pause. What it reads becomes the sensor's: the firmware text, the profile of
    // a hardware reply, the frames read from RAM; what was measured before is forgotten.
    QCoro::Task<Identification> identify(IdentifyOptions options = {});
    // Both parameter frames from or to `memory`, with the pause between them (model/parameter_transfer.h).
    QCoro::Task<ParameterRead> readParameters(sensorlink::Memory memory, params::ParameterSet current,
                                              std::chrono::milliseconds pause = kFramePause,
                                              FrameDone done = {});
    QCoro::Task<ParameterWrite> writeParameters(sensorlink::Memory memory, params::ParameterSet set,
                                                std::chrono::milliseconds pause = kFramePause,
                                                FrameDone done = {});
    // Both frames read back from `memory` and compared word for word with `sent`.
    QCoro::Task<Verification> verifyParameters(sensorlink::Memory memory, params::ParameterSet sent,
                                               std::chrono::milliseconds pause = kFramePause);
    // The live modes (model/live_loops.h) on this sensor's line, with its parameter set: run mode's
    // Teach-Value and video mode's set point follow each reply. Each measurement is the sensor's before it is
    // handed on.
    QCoro::Task<LoopEnd> runMeasurements(std::function<bool(const RunCycle&)> onCycle, LoopTurns turns = {});
    QCoro::Task<LoopEnd> watchVideo(int blockCount, VideoHooks hooks, LoopTurns turns = {});
    QCoro::Task<LoopEnd> recordSamples(RecordPlan plan, std::function<bool(const RecordedSample&)> onSample,
                                       RecordHooks hooks = {});

    // --- Measurements and live modes ------------------------------------------------------------------

    // The last measurement, and whether a run or video reply has given it since the sensor's identification
    // began: until then its live values (power, reported tolerance) are none the sensor gave.
    const MeasurementValues& measurement() const { return measurement_; }
    bool measured() const { return measured_; }
    // A run or video reply's values (the live modes take each themselves).
    void takeMeasurement(const MeasurementValues& values);
    // A record reply's values replace those a record frame carries.
    void takeRecordSample(const recorder::RecordSample& s);
    // A sensor about to be identified: what was measured before is not its (identify() forgets it too).
    void forgetMeasurement() { measured_ = false; }

    // Starts a live mode: the turns with which its loop shares the line. The loop goes on until
    // stopLiveMode() or another live mode starts, so that a loop that was stopped is never revived by a later
    // start; with `keepSequences` the exchanges of the user's other actions keep together between its
    // requests.
    LoopTurns startLiveMode(bool keepSequences);
    // Ends the live mode started last (by `startLiveMode`, `starts` being liveModeStarts() then) unless a
    // newer one runs; true when it was the one running.
    bool endLiveMode(std::uint64_t starts);
    // Asks every live mode to end (STOP, and whatever ends a live mode): each loop ends at its next look.
    void stopLiveMode() { liveModeStopped_ = true; }
    // No live mode (run, video, recording) is to go on: stopped, or none started yet.
    bool liveModeStopped() const { return liveModeStopped_; }
    // How many live modes were started.
    std::uint64_t liveModeStarts() const { return liveModeStarts_; }

  signals:
    // The connection chosen (port, rate, type, server fields) changed.
    void connectionChanged();
    // The parameter set changed (read, loaded, edited, or a live reply's Teach-Value).
    void parametersChanged();
    // The profile changed (a hardware reply, or one given whole).
    void profileChanged();
    // A run, video or record reply brought a measurement.
    void measurementTaken();
    // The open device or server went away: told once, with the system's or the server's words; the port is
    // closed already and every live mode stopped.
    void lineLost(const QString& reason);
    // All 36 bytes of a command frame were handed to the port (the moment the "waiting" texts appear).
    void requestWritten(quint16 command, quint16 argument);

  private:
    // What an identification step read becomes the sensor's.
    void takeStep(IdentifyStage stage, sensorlink::Status status, const Identification& id);
    // The link while a port is open, else null.
    sensorlink::SensorLink* openLink() const;

    std::unique_ptr<sensorlink::SensorPort> line_;
    std::uint16_t portNumber_ = 1;
    std::uint16_t baudIndex_ = 1;
    int commType_ = 0;
    std::string netText1_, netText2_;
    std::string firmwareInfo_;
    double replyTimeout_ = kReplyTimeout;
    double pauseScale_ = 1.0;
    bool portLost_ = false;
    LineSequence lineSequence_;
    params::ParameterSet params_;
    ProfileState profile_;
    std::optional<profiles::Profile> modelProfile_;
    MeasurementValues measurement_;
    bool measured_ = false;
    bool liveModeStopped_ = true;
    std::uint64_t liveModeStarts_ = 0;
};

} // namespace model

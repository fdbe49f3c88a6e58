/*
 * Keeps the state of one sensor (connection settings, parameters, profile, last measurement) and
 * runs the operations on its line. An operation fetches the open link at its start and passes the
 * work to the link or to the model's coroutines. Identification and the live modes wrap the
 * caller's callbacks, so that what arrives is stored here and signalled before the caller sees it.
 * A live mode is started with startLiveMode(), whose turns tell its loop when to end.
 */
#include "model/sensor.h"

#include "link/sensor_link.h"
#include "link/sensor_port.h"

#include <QSerialPort>

#include <cmath>

#include <utility>

namespace model {

using sensorlink::Outcome;
using sensorlink::SensorLink;
using sensorlink::Status;

Sensor::Sensor(QObject* parent) : QObject(parent), line_(std::make_unique<sensorlink::SensorPort>()) {
    line_->setLinkHandler([this](SensorLink& link) {
        connect(&link, &SensorLink::requestWritten, this, &Sensor::requestWritten);
        // The flag is set and the live mode stopped before lineLost goes out, so a directly
        // connected slot already finds both done. The captured link is the sender, and the
        // connection ends with it.
        connect(&link, &SensorLink::portLost, this, [this, &link] {
            portLost_ = true;
            stopLiveMode();
            emit lineLost(link.lineError());
        });
    });
}

// Defined here, where SensorPort is a complete type, as deleting line_ requires.
Sensor::~Sensor() = default;

void Sensor::setPortMap(std::map<int, std::string> map) {
    line_->setPortMap(std::move(map));
}
const std::map<int, std::string>& Sensor::portMap() const {
    return line_->portMap();
}
std::string Sensor::devicePathFor(int port) const {
    return line_->devicePathFor(port);
}

QCoro::Task<int> Sensor::openPort(int number, qint32 baud) {
    portLost_ = false;
    // The time-out is kept in seconds and handed on in whole milliseconds before the line opens.
    // Rounding up keeps a tiny positive value from becoming zero: 0.0005 s gives 1 ms, 0.25 s
    // gives 250 ms.
    line_->setReplyTimeout(
        std::chrono::milliseconds(static_cast<long long>(std::ceil(replyTimeout_ * 1000.0))));
    return line_->open(number, baud);
}

QCoro::Task<int> Sensor::openDevice(const std::string& device, qint32 baud) {
    // The whole port map is replaced by this one entry, so the device is then reached as port 1.
    // The path is copied into the map before the first co_await.
    setPortMap({{1, device}});
    setPortNumber(1);
    co_return co_await openPort(1, baud);
}

const portcheck::OpenFailure& Sensor::lastOpenFailure() const {
    return line_->lastFailure();
}
SensorLink* Sensor::openLink() const {
    return line_->openLink();
}
// True only when the open line is also the chosen port. With port 3 open and port 5 chosen this is
// false, while lineOpen() is true.
bool Sensor::portOpen() const {
    return openLink() != nullptr && line_->number() == portNumber_;
}
bool Sensor::lineOpen() const {
    return openLink() != nullptr;
}
int Sensor::openedPortNumber() const {
    return line_->number();
}
std::string Sensor::openedDevice() const {
    return line_->device();
}
// Closes nothing when the line belongs to another port number, so a caller cannot end a connection
// it did not mean.
void Sensor::closePort(int number) {
    if (line_->number() == number)
        line_->close();
}
void Sensor::close() {
    line_->close();
}
bool Sensor::onNetwork() const {
    const SensorLink* link = line_->link();
    return link && link->isNetworkPort();
}
bool Sensor::canChangeBaudRate() const {
    const SensorLink* link = openLink();
    return link && link->canChangeBaudRate();
}
// Empty both without an open link and on a link that has no serial port, such as one over the
// network.
std::optional<qint32> Sensor::serialBaudRate() const {
    const SensorLink* link = openLink();
    if (!link || !link->serialPort())
        return std::nullopt;
    return link->baudRate();
}
// Asks link(), not openLink(), so that the text does not depend on the line being open.
QString Sensor::lineError() const {
    const SensorLink* link = line_->link();
    return link ? link->lineError() : QString();
}
bool Sensor::readingRaw() const {
    const SensorLink* link = openLink();
    return link && link->readingRaw();
}
void Sensor::setFrameObserver(std::function<void(const std::uint8_t*, int)> observer) {
    line_->setFrameObserver(std::move(observer));
}

// Each operation below runs on the open link, or ends at once as PortLost when there is none. (An if, not a
// conditional expression: GCC 12 destroys a co_await result twice inside one.)
namespace {
// The value is only a filler beside PortLost; callers have to look at the status before using it.
template <typename T> Outcome<T> NoLine() {
    return Outcome<T>{Status::PortLost, T{}};
}
} // namespace

QCoro::Task<Outcome<>> Sensor::sendDummyFrame() {
    if (SensorLink* link = openLink())
        co_return co_await link->sendDummyFrame();
    co_return NoLine<sensorlink::Nothing>();
}
QCoro::Task<Outcome<sensorlink::ReplyWords>> Sensor::runRequest() {
    if (SensorLink* link = openLink())
        co_return co_await link->runRequest();
    co_return NoLine<sensorlink::ReplyWords>();
}
QCoro::Task<Outcome<sensorlink::VideoBlocks>> Sensor::readVideoBlocks(int blocks, std::uint16_t selector) {
    if (SensorLink* link = openLink())
        co_return co_await link->readVideoBlocks(blocks, selector);
    co_return NoLine<sensorlink::VideoBlocks>();
}
QCoro::Task<Outcome<sensorlink::DataWords>> Sensor::readParameterFrame(sensorlink::Memory memory,
                                                                       std::uint16_t frameIndex,
                                                                       params::ParameterSet current) {
    if (SensorLink* link = openLink())
        co_return co_await link->readParameterFrame(memory, frameIndex, current);
    co_return NoLine<sensorlink::DataWords>();
}
QCoro::Task<Outcome<>> Sensor::forgetSentRecords() {
    if (SensorLink* link = openLink())
        co_return co_await link->forgetSentRecords();
    co_return NoLine<sensorlink::Nothing>();
}
QCoro::Task<Outcome<>> Sensor::saveAutoThreshold(std::uint16_t threshold, std::uint16_t curveSwitch) {
    if (SensorLink* link = openLink())
        co_return co_await link->saveAutoThreshold(threshold, curveSwitch);
    co_return NoLine<sensorlink::Nothing>();
}
QCoro::Task<Outcome<>> Sensor::teach(sensorlink::DataWords para0) {
    if (SensorLink* link = openLink())
        co_return co_await link->teach(para0);
    co_return NoLine<sensorlink::Nothing>();
}
QCoro::Task<Outcome<>> Sensor::resetExtremes() {
    if (SensorLink* link = openLink())
        co_return co_await link->resetExtremes();
    co_return NoLine<sensorlink::Nothing>();
}
QCoro::Task<Outcome<CalibrationSlopes>> Sensor::calibration(sensorlink::CalibrationCommand step,
                                                            CalibrationSlopes slopes) {
    if (SensorLink* link = openLink())
        co_return co_await link->calibration(step, slopes);
    co_return NoLine<CalibrationSlopes>();
}
QCoro::Task<Outcome<>> Sensor::changeObjective(std::uint16_t objectiveType) {
    if (SensorLink* link = openLink())
        co_return co_await link->changeObjective(objectiveType);
    co_return NoLine<sensorlink::Nothing>();
}
QCoro::Task<Outcome<int>> Sensor::changeBaudRate(std::uint16_t index) {
    if (SensorLink* link = openLink())
        co_return co_await link->changeBaudRate(index);
    co_return NoLine<int>();
}
// Without an open link there is nothing to stop, so this does not answer with NoLine() as the
// requests above do. settleOutstanding() does the same.
QCoro::Task<Outcome<>> Sensor::stop(sensorlink::StopSends sends) {
    if (SensorLink* link = openLink())
        co_return co_await link->stop(sends);
    co_return Outcome<>{};
}
QCoro::Task<Outcome<>> Sensor::settleOutstanding() {
    if (SensorLink* link = openLink())
        co_return co_await link->settleOutstanding();
    co_return Outcome<>{};
}

QCoro::Task<Identification> Sensor::identify(IdentifyOptions options) {
    // The old measurement and model profile go first, even when no line is open, so that they are
    // not taken for those of the sensor now being identified.
    forgetMeasurement();
    modelProfile_.reset();
    SensorLink* link = openLink();
    if (!link) {
        Identification none;
        none.verdict = Verdict::PortLost;
        none.status = Status::PortLost;
        co_return none;
    }
    // These two options come from this object; values the caller put there are overwritten.
    options.stepPause = scaledPause(kIdentifyStepPause);
    options.lengthResolutionCode = profile_.lengthResolutionCode;
    // Each step's yield is the sensor's before the caller shows it.
    options.onStepEnd = [this, shown = std::move(options.onStepEnd)](IdentifyStage stage, Status status,
                                                                     const Identification& id) {
        takeStep(stage, status, id);
        if (shown)
            shown(stage, status, id);
    };
    co_return co_await Identify(*link, params_, std::move(options));
}

void Sensor::takeStep(IdentifyStage stage, Status status, const Identification& id) {
    switch (stage) {
    case IdentifyStage::FirmwareText:
        firmwareInfo_ = id.firmwareText;
        break;
    case IdentifyStage::HardwareInfo:
        // A generic reply brought its words even when it is no valid answer; only a valid one brings a
        // profile.
        if (id.hardware && (status == Status::Ok || status == Status::WrongReply)) {
            // The order matters: the sensor's own words go into the profile state first, then the
            // model's profile is applied over it. After a WrongReply modelProfile_ stays empty, as
            // identify() left it.
            profiles::TakeHardwareWords(profile_, *id.hardware);
            if (status == Status::Ok && id.profile) {
                modelProfile_ = id.profile;
                profiles::TakeProfile(profile_, *modelProfile_);
            }
            emit profileChanged();
        }
        break;
    case IdentifyStage::ParameterFrame0:
    case IdentifyStage::ParameterFrame1:
        // A frame that came is in the set; one that did not keeps what the set held.
        setParameters(id.ram);
        break;
    case IdentifyStage::DummyFrame:
    case IdentifyStage::Echo:
        break;
    }
}

// Works on the `current` passed in and leaves params_ alone; a caller that wants the result kept
// passes it to setParameters(). Without a line the set comes back unchanged, both frames read
// PortLost and `done` is not called.
QCoro::Task<ParameterRead> Sensor::readParameters(sensorlink::Memory memory, params::ParameterSet current,
                                                  std::chrono::milliseconds pause, FrameDone done) {
    SensorLink* link = openLink();
    if (!link)
        co_return ParameterRead{current, Status::PortLost, Status::PortLost};
    co_return co_await ReadParameters(*link, memory, current, pause, std::move(done));
}

QCoro::Task<ParameterWrite> Sensor::writeParameters(sensorlink::Memory memory, params::ParameterSet set,
                                                    std::chrono::milliseconds pause, FrameDone done) {
    SensorLink* link = openLink();
    if (!link)
        co_return ParameterWrite{Status::PortLost, Status::PortLost};
    co_return co_await WriteParameters(*link, memory, set, pause, std::move(done));
}

QCoro::Task<Verification> Sensor::verifyParameters(sensorlink::Memory memory, params::ParameterSet sent,
                                                   std::chrono::milliseconds pause) {
    SensorLink* link = openLink();
    // The mismatch list is empty here because nothing was compared; ok() is still false through
    // the read's status.
    if (!link)
        co_return Verification{ParameterRead{sent, Status::PortLost, Status::PortLost}, {}};
    co_return co_await VerifyParameters(*link, memory, sent, pause);
}

// The callbacks are built as named locals: GCC 12 destroys a temporary made inside a co_await expression
// twice.
QCoro::Task<LoopEnd> Sensor::runMeasurements(std::function<bool(const RunCycle&)> onCycle, LoopTurns turns) {
    SensorLink* link = openLink();
    if (!link)
        co_return LoopEnd::PortLost;
    // The measurement is stored before the caller's callback runs, so the callback can already
    // read it from this object. An empty callback counts as "go on".
    std::function<bool(const RunCycle&)> taken = [this, onCycle = std::move(onCycle)](const RunCycle& cycle) {
        takeMeasurement(cycle.values);
        return !onCycle || onCycle(cycle);
    };
    // The loop gets params_ itself, not a copy: an edit made meanwhile is there for its next
    // request, and the Sensor has to outlive the loop.
    co_return co_await RunMeasurements(*link, params_, std::move(taken), std::move(turns));
}

QCoro::Task<LoopEnd> Sensor::watchVideo(int blockCount, VideoHooks hooks, LoopTurns turns) {
    SensorLink* link = openLink();
    if (!link)
        co_return LoopEnd::PortLost;
    // Only onRun is wrapped, since it brings the measurement; the selector and onBlocks hooks go
    // through as the caller gave them.
    hooks.onRun = [this, onRun = std::move(hooks.onRun)](const RunCycle& run) {
        takeMeasurement(run.values);
        return !onRun || onRun(run);
    };
    co_return co_await WatchVideo(*link, params_, blockCount, std::move(hooks), std::move(turns));
}

QCoro::Task<LoopEnd> Sensor::recordSamples(RecordPlan plan,
                                           std::function<bool(const RecordedSample&)> onSample,
                                           RecordHooks hooks) {
    SensorLink* link = openLink();
    if (!link)
        co_return LoopEnd::PortLost;
    std::function<bool(const RecordedSample&)> taken =
        [this, onSample = std::move(onSample)](const RecordedSample& s) {
            // The sample is taken over even when the caller's callback then ends the recording,
            // for example because the file could not take the line.
            takeRecordSample(s.sample);
            return !onSample || onSample(s);
        };
    co_return co_await RecordSamples(*link, params_, plan, std::move(taken), std::move(hooks));
}

// Changes the chosen port only and leaves an open line as it is; portOpen() then answers for the
// new number.
void Sensor::setPortNumber(std::uint16_t number) {
    portNumber_ = number;
    emit connectionChanged();
}
void Sensor::setBaudIndex(std::uint16_t index) {
    baudIndex_ = index;
    emit connectionChanged();
}
void Sensor::setCommType(int type) {
    commType_ = type;
    emit connectionChanged();
}
void Sensor::setServerFields(std::string text1, std::string text2) {
    netText1_ = std::move(text1);
    netText2_ = std::move(text2);
    emit connectionChanged();
}
void Sensor::setParameters(const params::ParameterSet& set) {
    params_ = set;
    emit parametersChanged();
}
// Several fields can be changed in one call with a single signal after the last of them. `edit`
// must not be empty, as calling an empty std::function throws.
void Sensor::editParameters(const std::function<void(params::ParameterSet&)>& edit) {
    edit(params_);
    emit parametersChanged();
}
void Sensor::setProfile(const ProfileState& profile) {
    profile_ = profile;
    emit profileChanged();
}
// Rounds to the nearest millisecond: 0.1 s at a scale of 2 gives 200 ms, while 0.0004 s at a scale
// of 1 gives none.
std::chrono::milliseconds Sensor::scaledPause(double seconds) const {
    return std::chrono::milliseconds(std::lround(seconds * pauseScale_ * 1000.0));
}

void Sensor::takeMeasurement(const MeasurementValues& values) {
    measurement_ = values;
    measured_ = true;
    emit measurementTaken();
}
// A record sample carries only these five values. The other fields of measurement_ keep what the
// last full measurement left, and measured_ is not changed.
void Sensor::takeRecordSample(const recorder::RecordSample& s) {
    measurement_.measValue = s.measValue;
    measurement_.leftEdge = s.leftEdge;
    measurement_.rightEdge = s.rightEdge;
    measurement_.measLength = s.measLength;
    measurement_.edgeCount = s.edgeCount;
    emit measurementTaken();
}

LoopTurns Sensor::startLiveMode(bool keepSequences) {
    liveModeStopped_ = false;
    // Each start takes a new number, and goOn compares it with the latest. When a second mode
    // starts, the counter goes from 1 to 2 and the first loop's goOn turns false, although the
    // stop flag has just been cleared for the new one. The callback holds `this`, so it must not
    // be called after the Sensor is gone.
    const std::uint64_t run = ++liveModeStarts_;
    return {.sequence = keepSequences ? &lineSequence_ : nullptr,
            .goOn = [this, run] { return !liveModeStopped_ && liveModeStarts_ == run; }};
}

bool Sensor::endLiveMode(std::uint64_t starts) {
    // A mode that was already replaced must not stop its successor: with the counter at 2,
    // endLiveMode(1) returns false and leaves the flag alone. True tells the caller that its own
    // mode was the latest.
    if (starts != liveModeStarts_)
        return false;
    liveModeStopped_ = true;
    return true;
}

} // namespace model

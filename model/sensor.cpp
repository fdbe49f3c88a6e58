#include "model/sensor.h"

#include "link/sensor_link.h"
#include "link/sensor_port.h"

#include <QSerialPort>

#include <utility>

namespace model {

using sensorlink::Outcome;
using sensorlink::SensorLink;
using sensorlink::Status;

Sensor::Sensor(QObject* parent) : QObject(parent), line_(std::make_unique<sensorlink::SensorPort>()) {
    line_->setLostHandler(
        [this](const std::string& reason) { emit lineLost(QString::fromStdString(reason)); });
    line_->setLinkHandler([this](SensorLink& link) {
        connect(&link, &SensorLink::requestWritten, this, &Sensor::requestWritten);
    });
}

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
    return line_->open(number, baud);
}

QCoro::Task<int> Sensor::openDevice(const std::string& device, qint32 baud) {
    setPortMap({{1, device}});
    portNumber = 1;
    co_return co_await openPort(1, baud);
}

const portcheck::OpenFailure& Sensor::lastOpenFailure() const {
    return line_->lastFailure();
}
SensorLink* Sensor::openLink() const {
    return line_->openLink();
}
bool Sensor::portOpen() const {
    return openLink() != nullptr && line_->number() == portNumber;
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
std::optional<qint32> Sensor::serialBaudRate() const {
    const SensorLink* link = openLink();
    if (!link || !link->serialPort())
        return std::nullopt;
    return link->baudRate();
}
QString Sensor::lineError() const {
    const SensorLink* link = line_->link();
    return link ? link->lineError() : QString();
}
bool Sensor::readingRaw() const {
    const SensorLink* link = openLink();
    return link && link->readingRaw();
}
void Sensor::setReplyTimeout(std::chrono::milliseconds timeout) {
    line_->setReplyTimeout(timeout);
}
void Sensor::setFrameObserver(std::function<void(const std::uint8_t*, int)> observer) {
    line_->setFrameObserver(std::move(observer));
}

// Each operation below runs on the open link, or ends at once as PortLost when there is none. (An if, not a
// conditional expression: GCC 12 destroys a co_await result twice inside one.)
namespace {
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

QCoro::Task<Identification> Sensor::identify(params::ParameterSet current, IdentifyOptions options) {
    SensorLink* link = openLink();
    if (!link) {
        Identification none;
        none.verdict = Verdict::PortLost;
        none.status = Status::PortLost;
        co_return none;
    }
    co_return co_await Identify(*link, current, std::move(options));
}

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
    if (!link)
        co_return Verification{ParameterRead{sent, Status::PortLost, Status::PortLost}, {}};
    co_return co_await VerifyParameters(*link, memory, sent, pause);
}

QCoro::Task<LoopEnd> Sensor::runMeasurements(params::ParameterSet& set,
                                             std::function<bool(const RunCycle&)> onCycle, LoopTurns turns) {
    SensorLink* link = openLink();
    if (!link)
        co_return LoopEnd::PortLost;
    co_return co_await RunMeasurements(*link, set, std::move(onCycle), std::move(turns));
}

QCoro::Task<LoopEnd> Sensor::watchVideo(params::ParameterSet& set, int blockCount, VideoHooks hooks,
                                        LoopTurns turns) {
    SensorLink* link = openLink();
    if (!link)
        co_return LoopEnd::PortLost;
    co_return co_await WatchVideo(*link, set, blockCount, std::move(hooks), std::move(turns));
}

QCoro::Task<LoopEnd> Sensor::recordSamples(const params::ParameterSet& set, RecordPlan plan,
                                           std::function<bool(const RecordedSample&)> onSample,
                                           RecordHooks hooks) {
    SensorLink* link = openLink();
    if (!link)
        co_return LoopEnd::PortLost;
    co_return co_await RecordSamples(*link, set, plan, std::move(onSample), std::move(hooks));
}

LoopTurns Sensor::startLiveMode(bool keepSequences) {
    liveModeStopped_ = false;
    const std::uint64_t run = ++liveModeStarts_;
    return {.sequence = keepSequences ? &lineSequence : nullptr,
            .goOn = [this, run] { return !liveModeStopped_ && liveModeStarts_ == run; }};
}

bool Sensor::endLiveMode(std::uint64_t starts) {
    if (starts != liveModeStarts_)
        return false;
    liveModeStopped_ = true;
    return true;
}

} // namespace model

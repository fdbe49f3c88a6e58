#include "sim/sensor_model.h"

#include <algorithm>

#include "core/frame_codec.h"

namespace sim {

namespace {

constexpr int kRunPeriod = 200; // measurements per back-and-forth walk of the object

void PutPayload(Frame& f, int firstWord, const ParamFrame& payload) {
    for (int i = 0; i < kParamWords && firstWord + i < 18; ++i)
        frame::PutWord(f.data(), firstWord + i, payload[i]);
}

std::uint16_t Clamp16(std::int64_t v) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF));
}

std::uint32_t Slope(const ParamFrame& p1, int lo, int hi) {
    return static_cast<std::uint32_t>(p1[lo]) | (static_cast<std::uint32_t>(p1[hi]) << 16);
}

// Distance in pixels between two video points, by pixel count (the tool's table; 4 for other counts).
std::uint32_t VideoStep(std::uint16_t maxPixel) {
    static constexpr std::pair<std::uint16_t, std::uint32_t> kSteps[] = {
        {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1180, 5},  {1280, 5},
        {1536, 6},  {2048, 8},  {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16},
        {4720, 18}, {5120, 18}, {6144, 24}, {8192, 32}, {16384, 32}};
    for (const auto& [pixels, step] : kSteps)
        if (pixels == maxPixel)
            return step;
    return 4;
}

} // namespace

ParamFrame DefaultPara0() {
    return {500, 1, 1, 1, 1, 1024, 512, 100, 100, 1, 0, 0, 0, 1, 0};
}

ParamFrame DefaultPara1() {
    return {40, 70, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 1024, 0};
}

int BaudForIndex(int index) {
    static constexpr int kRates[] = {9600, 19200, 38400, 57600, 115200};
    return index >= 0 && index < 5 ? kRates[index] : 19200;
}

int IndexForBaud(int baud) {
    for (int i = 0; i < 5; ++i)
        if (BaudForIndex(i) == baud)
            return i;
    return -1;
}

Frame GenericFrame(std::uint16_t code, std::uint16_t argument, const ParamFrame& payload) {
    Frame f{};
    frame::PutWord(f.data(), 0, kReplySync);
    frame::PutWord(f.data(), 1, code);
    frame::PutWord(f.data(), 2, argument);
    PutPayload(f, 3, payload);
    return f;
}

// Run reply: words 2..17 in the order the tool's run decoder reads them.
Frame RunFrame(const Measurement& m) {
    Frame f{};
    const std::uint16_t words[18] = {kReplySync,
                                     frame::CMD_RUN,
                                     m.leftEdge,
                                     m.rightEdge,
                                     m.measValue,
                                     static_cast<std::uint16_t>(m.measLength & 0xFFFF),
                                     static_cast<std::uint16_t>(m.measLength >> 16),
                                     m.teachValue,
                                     m.reportedTolerance,
                                     m.edgeCount,
                                     m.edgeSideA,
                                     m.edgeSideB,
                                     m.powerLevel,
                                     m.heldMaximum,
                                     m.heldMinimum,
                                     m.outputState,
                                     m.spareWord,
                                     m.triggerPixelCount};
    for (int i = 0; i < 18; ++i)
        frame::PutWord(f.data(), i, words[i]);
    return f;
}

// Record reply: measured value first, then the edges, the length and the edge count; word 16 carries
// the measurement's sequence number as in the run frame; the other words are 0.
Frame RecordFrame(const Measurement& m, std::uint16_t code) {
    Frame f{};
    frame::PutWord(f.data(), 0, kReplySync);
    frame::PutWord(f.data(), 1, code);
    frame::PutWord(f.data(), 2, m.measValue);
    frame::PutWord(f.data(), 3, m.leftEdge);
    frame::PutWord(f.data(), 4, m.rightEdge);
    frame::PutWord(f.data(), 5, static_cast<std::uint16_t>(m.measLength & 0xFFFF));
    frame::PutWord(f.data(), 6, static_cast<std::uint16_t>(m.measLength >> 16));
    frame::PutWord(f.data(), 7, m.edgeCount);
    frame::PutWord(f.data(), 16, m.spareWord);
    return f;
}

SensorModel::SensorModel(SensorConfig config)
    : config_(std::move(config)), ram_{DefaultPara0(), DefaultPara1()}, eeprom_(ram_) {
    heldMin_ = static_cast<std::uint16_t>(config_.hw.maxPixel - 1);
    for (const auto& preset : config_.paramPresets) {
        const auto f = static_cast<std::size_t>(preset.frame == 0 ? 0 : 1);
        const auto w = static_cast<std::size_t>(preset.word);
        if (preset.memory != 1)
            ram_[f][w] = preset.value;
        if (preset.memory != 0)
            eeprom_[f][w] = preset.value;
    }
}

void SensorModel::SetBaudIndex(int index) {
    const auto code = static_cast<std::uint16_t>(index >= 0 && index < 5 ? index : 1);
    ram_[1][P1_BAUD_INDEX] = code;
    eeprom_[1][P1_BAUD_INDEX] = code;
}

// Measurement n: an object of fixed width walks back and forth inside the evaluation window.
//   lo = max(1, Eval-Begin), hi = min(Eval-End, MaxPixel); if hi < lo + 16 then lo = 1, hi = MaxPixel
//   span = hi - lo, W = min(span, max(2, span / 8)), T = span - W
//   k = n mod 200, tri = k <= 100 ? k : 200 - k                      (0..100..0)
//   LeftEdge = lo + T / 8 + (3 * T / 4) * tri / 100, RightEdge = LeftEdge + W
//   MeasValue by Eval-Mode (2 while calibrating): 0 LeftEdge, 1 RightEdge, 2 W, else (Left + Right) / 2
//   MeasLength = MeasValue * slope / 1024, slope = um-Slope-Width in mode 2, else um-Slope
//   ReportedTolerance = Tolerance-Mode > 0 ? max(1, Teach-Value * Tolerance-Mode / 100) : Upper-Tolerance
//   OutputState: 1 above Teach + upper, 2 below Teach - lower, else 0; both tolerances are
//     ReportedTolerance when Hardware-Mode is 1 or 3 or Tolerance-Mode > 0
//   PowerLevel = Power-Mode 1 ? min(1000, Power * (90 + n mod 21) / 100) : Power
//   EdgeCount 2, EdgeSides 0, SpareWord = n mod 65536, TriggerPixelCount = W
// All divisions are integer divisions; every parameter comes from RAM.
Measurement SensorModel::Measure(std::uint32_t n) const {
    const ParamFrame& p0 = ram_[0];
    const ParamFrame& p1 = ram_[1];
    const std::int64_t maxPixel = config_.hw.maxPixel;

    std::int64_t lo = std::max<std::int64_t>(1, p0[P0_EVAL_BEGIN]);
    std::int64_t hi = std::min<std::int64_t>(p0[P0_EVAL_END], maxPixel);
    if (hi < lo + 16) {
        lo = 1;
        hi = std::max<std::int64_t>(1, maxPixel);
    }
    const std::int64_t span = hi - lo;
    const std::int64_t width = std::min(span, std::max<std::int64_t>(2, span / 8));
    const std::int64_t travel = span - width;
    const std::int64_t phase = n % kRunPeriod;
    const std::int64_t tri = phase <= kRunPeriod / 2 ? phase : kRunPeriod - phase;
    const std::int64_t left = lo + travel / 8 + (3 * travel / 4) * tri / 100;
    const std::int64_t right = left + width;

    Measurement m;
    m.leftEdge = Clamp16(left);
    m.rightEdge = Clamp16(right);
    const int mode = calibrating_ ? 2 : p0[P0_EVAL_MODE];
    switch (mode) {
    case 0:
        m.measValue = m.leftEdge;
        break;
    case 1:
        m.measValue = m.rightEdge;
        break;
    case 2:
        m.measValue = Clamp16(width);
        break;
    default:
        m.measValue = Clamp16((left + right) / 2);
        break;
    }
    const std::uint64_t slope =
        mode == 2 ? Slope(p1, P1_SLOPE_WIDTH_LO, P1_SLOPE_WIDTH_HI) : Slope(p1, P1_SLOPE_LO, P1_SLOPE_HI);
    m.measLength = static_cast<std::uint32_t>(m.measValue * slope / 1024);

    const std::int64_t teach = p0[P0_TEACH_VALUE];
    const std::int64_t tolMode = p1[P1_TOLERANCE_MODE];
    m.teachValue = p0[P0_TEACH_VALUE];
    m.reportedTolerance =
        tolMode > 0 ? Clamp16(std::max<std::int64_t>(1, teach * tolMode / 100)) : p0[P0_UPPER_TOL];
    const bool reported = p0[P0_HARDWARE_MODE] == 1 || p0[P0_HARDWARE_MODE] == 3 || tolMode > 0;
    const std::int64_t upper = reported ? m.reportedTolerance : p0[P0_UPPER_TOL];
    const std::int64_t lower = reported ? m.reportedTolerance : p0[P0_LOWER_TOL];
    if (m.measValue > teach + upper)
        m.outputState = 1;
    else if (m.measValue < teach - lower)
        m.outputState = 2;

    m.edgeCount = 2;
    m.powerLevel = p0[P0_POWER_MODE] == 1
                       ? Clamp16(std::min<std::int64_t>(1000, p0[P0_POWER] * (90 + n % 21) / 100))
                       : p0[P0_POWER];
    m.spareWord = static_cast<std::uint16_t>(n & 0xFFFF);
    m.triggerPixelCount = Clamp16(width);
    return m;
}

// Reports the next measurement and folds it into the held extremes.
Measurement SensorModel::NextMeasurement() {
    Measurement m = Measure(count_++);
    heldMax_ = std::max(heldMax_, m.measValue);
    heldMin_ = std::min(heldMin_, m.measValue);
    m.heldMaximum = heldMax_;
    m.heldMinimum = heldMin_;
    return m;
}

// The measurement last reported (measurement 0 before any), as the sensor sees the object now.
Measurement SensorModel::Latest() const {
    Measurement m = Measure(count_ == 0 ? 0 : count_ - 1);
    m.heldMaximum = heldMax_;
    m.heldMinimum = heldMin_;
    return m;
}

int SensorModel::VideoPointCount() const {
    return config_.hw.family == 2 ? 512 : 256;
}

std::uint16_t SensorModel::VideoFullScale() const {
    const Hardware& hw = config_.hw;
    if (hw.family == 1 || hw.family == 2)
        return hw.scaleWord == 1024 ? 1024 : 256;
    if (hw.family == 4)
        return hw.scaleWord == 256 ? 256 : 1024;
    return 1024;
}

std::uint32_t SensorModel::VideoPointPixel(std::uint32_t point) const {
    return point * (config_.hw.family == 2 ? 16 : VideoStep(config_.hw.maxPixel));
}

// Intensity profile (selector 0), with F = VideoFullScale and x = VideoPointPixel(point):
//   F / 16 where LeftEdge <= x <= RightEdge of the measurement last reported (the object's shadow),
//   else the lit background 3F/4 + ((point mod 16) - 8) * F / 128.
// Threshold curve (other selectors): Video-Thd-Mode 0: F * Video-Thd-Fix / 100 at every point;
//   otherwise background * Video-Thd-Auto / 100. Values are limited to 65535.
std::uint16_t SensorModel::VideoWord(std::uint32_t point, std::uint16_t selector) const {
    const std::int64_t full = VideoFullScale();
    const std::int64_t background = 3 * full / 4 + (static_cast<std::int64_t>(point % 16) - 8) * full / 128;
    if (selector == 0) {
        const Measurement m = Latest();
        const std::uint32_t x = VideoPointPixel(point);
        if (m.edgeCount >= 2 && x >= m.leftEdge && x <= m.rightEdge)
            return Clamp16(full / 16);
        return Clamp16(background);
    }
    if (ram_[0][P0_VIDEO_THD_MODE] == 0)
        return Clamp16(full * ram_[1][P1_VIDEO_THD_FIX] / 100);
    return Clamp16(background * ram_[1][P1_VIDEO_THD_AUTO] / 100);
}

std::vector<std::uint8_t> SensorModel::VideoBlock(std::uint16_t start, std::uint16_t selector) const {
    std::vector<std::uint8_t> bytes(kVideoBlockBytes);
    for (std::size_t i = 0; i < kVideoBlockWords; ++i)
        frame::PutWord(bytes.data(), static_cast<int>(i),
                       VideoWord(start + static_cast<std::uint32_t>(i), selector));
    bytes.resize(config_.blockBytes, 0);
    return bytes;
}

Frame SensorModel::HardwareFrame() const {
    const Hardware& hw = config_.hw;
    Frame f{};
    const std::pair<int, std::uint16_t> words[] = {
        {0, kReplySync},    {1, hw.replyCode},  {2, hw.family},           {3, hw.further[0]},
        {4, hw.further[1]}, {5, hw.further[2]}, {6, hw.maxPixel},         {7, hw.rangeWord},
        {8, hw.further[3]}, {9, hw.further[4]}, {10, hw.firmwareVersion}, {11, hw.modelCode},
        {12, hw.scaleWord}};
    for (const auto& [index, value] : words)
        frame::PutWord(f.data(), index, value);
    for (const auto& [index, value] : hw.overrides)
        if (index >= 0 && index < 18)
            frame::PutWord(f.data(), index, value);
    return f;
}

// The text padded with zero bytes to 72 (a longer text goes out whole), or cut/padded to firmwareBytes.
std::vector<std::uint8_t> SensorModel::FirmwareBytes() const {
    std::vector<std::uint8_t> bytes(config_.firmwareText.begin(), config_.firmwareText.end());
    if (bytes.size() < kFirmwareTextBytes)
        bytes.resize(kFirmwareTextBytes, 0);
    if (config_.firmwareBytes >= 0)
        bytes.resize(static_cast<std::size_t>(config_.firmwareBytes), 0);
    return bytes;
}

Reply SensorModel::FrameReply(const Frame& f) const {
    Reply r;
    r.bytes.assign(f.begin(), f.end());
    if (config_.answerBytes > static_cast<int>(f.size()))
        r.bytes.resize(static_cast<std::size_t>(config_.answerBytes), 0);
    return r;
}

std::optional<Reply> SensorModel::Handle(const std::uint8_t* request) {
    const std::uint16_t code = frame::WordAt(request, 1);
    const std::uint16_t arg = frame::WordAt(request, 2);
    ParamFrame data{};
    for (int i = 0; i < kParamWords; ++i)
        data[i] = frame::WordAt(request, 3 + i);
    const ParamFrame none{};

    switch (code) {
    case frame::CMD_WRITE_RAM:
    case frame::CMD_WRITE_EEPROM: {
        ParamFrame& target = (code == frame::CMD_WRITE_RAM ? ram_ : eeprom_)[arg == 0 ? 0 : 1];
        if (!config_.discardWrites)
            target = data;
        return FrameReply(GenericFrame(code, arg, target));
    }
    case frame::CMD_READ_RAM:
    case frame::CMD_READ_EEPROM: {
        if (config_.runReplyToRead)
            return FrameReply(RunFrame(NextMeasurement()));
        Frame f = GenericFrame(code, arg, (code == frame::CMD_READ_RAM ? ram_ : eeprom_)[arg == 0 ? 0 : 1]);
        if (config_.readReplyWord0 >= 0)
            frame::PutWord(f.data(), 0, static_cast<std::uint16_t>(config_.readReplyWord0));
        if (config_.readReplyWord1 >= 0)
            frame::PutWord(f.data(), 1, static_cast<std::uint16_t>(config_.readReplyWord1));
        return FrameReply(f);
    }
    case frame::CMD_ECHO: {
        // The echo returns the data words it got; the sync value sits in word 0, word 1 or nowhere.
        Frame f = GenericFrame(code, arg, data);
        if (config_.echoSync != EchoSync::Word0)
            frame::PutWord(f.data(), 0, 0);
        if (config_.echoSync == EchoSync::Word1)
            frame::PutWord(f.data(), 1, kReplySync);
        return FrameReply(f);
    }
    case frame::CMD_TEACH: {
        // The sensor takes the frame it was sent, then the value it measures now as its set point.
        ram_[0] = data;
        ram_[0][P0_TEACH_VALUE] = Latest().measValue;
        return FrameReply(GenericFrame(code, arg, ram_[0]));
    }
    case frame::CMD_FIRMWARE_INFO:
        return Reply{ReplyKind::FirmwareText, FirmwareBytes(), 0};
    case frame::CMD_RUN:
        return FrameReply(RunFrame(NextMeasurement()));
    case frame::CMD_VIDEO_BLOCK: {
        Reply r{ReplyKind::VideoBlock, {}, 0};
        if (config_.strayBeforeBlock) {
            const Frame stray = RunFrame(Latest());
            r.bytes.assign(stray.begin(), stray.end());
        }
        const std::vector<std::uint8_t> block = VideoBlock(arg, data[0]);
        r.bytes.insert(r.bytes.end(), block.begin(), block.end());
        return r;
    }
    case frame::CMD_HARDWARE_INFO:
        return FrameReply(HardwareFrame());
    case frame::CMD_RESET_MAXMIN:
        heldMax_ = 0;
        heldMin_ = static_cast<std::uint16_t>(config_.hw.maxPixel - 1);
        return FrameReply(GenericFrame(code, arg, none));
    case frame::CMD_CALIBRATION: {
        // 1 starts (the sensor then measures width), 2 stores both slopes in RAM, 0 leaves.
        if (arg == 1)
            calibrating_ = true;
        else if (arg == 0)
            calibrating_ = false;
        else if (arg == 2)
            std::copy(data.begin(), data.begin() + 4, ram_[1].begin() + P1_SLOPE_LO);
        ParamFrame slopes{};
        std::copy(ram_[1].begin() + P1_SLOPE_LO, ram_[1].end(), slopes.begin());
        return FrameReply(GenericFrame(code, arg, slopes));
    }
    case frame::CMD_SAVE_AUTO_VTHD:
        // The automatic threshold is kept in RAM and EEPROM; data word 0 chooses the curve.
        ram_[1][P1_VIDEO_THD_AUTO] = arg;
        eeprom_[1][P1_VIDEO_THD_AUTO] = arg;
        curveSwitch_ = data[0];
        return FrameReply(GenericFrame(code, arg, none));
    case frame::CMD_OBJECTIVE:
        objective_ = arg;
        return FrameReply(GenericFrame(code, arg, none));
    case frame::CMD_RECORD:
        return FrameReply(RecordFrame(NextMeasurement(), config_.recordCode));
    case frame::CMD_SET_BAUDRATE: {
        // Acknowledged at the old rate; the new one applies once the reply is out.
        SetBaudIndex(arg);
        Reply r = FrameReply(GenericFrame(code, arg, none));
        r.switchToBaud = BaudForIndex(arg);
        return r;
    }
    default:
        return std::nullopt; // dummy frame and unknown codes
    }
}

Reply SensorModel::UnsolicitedRecord() {
    return FrameReply(RecordFrame(NextMeasurement(), config_.recordCode));
}

} // namespace sim

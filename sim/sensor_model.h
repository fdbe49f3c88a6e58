// The simulated sensor: its parameter memory, its measurement and the bytes it answers to a request.
// Everything here is free of I/O and clocks, so that a test can feed request frames and look at replies.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

constexpr int kParamWords = 15;
using ParamFrame = std::array<std::uint16_t, kParamWords>;

constexpr std::uint16_t kReplySync = 0x00AA;   // word 0 of every frame the sensor sends
constexpr std::size_t kFirmwareTextBytes = 72; // the firmware text is padded with zero bytes to this length
constexpr std::size_t kVideoBlockWords = 64;
constexpr std::size_t kVideoBlockBytes = 2 * kVideoBlockWords;

// Words of the two parameter frames that the sensor itself reads or writes.
enum Para0Word : int {
    P0_POWER = 0,
    P0_POWER_MODE = 1,
    P0_EVAL_MODE = 3,
    P0_EVAL_BEGIN = 4,
    P0_EVAL_END = 5,
    P0_TEACH_VALUE = 6,
    P0_UPPER_TOL = 7,
    P0_LOWER_TOL = 8,
    P0_HARDWARE_MODE = 13,
    P0_VIDEO_THD_MODE = 14,
};
enum Para1Word : int {
    P1_VIDEO_THD_FIX = 0,
    P1_VIDEO_THD_AUTO = 1,
    P1_RS232_MODE = 2,
    P1_BAUD_INDEX = 3,
    P1_TOLERANCE_MODE = 7,
    P1_SLOPE_LO = 11,
    P1_SLOPE_HI = 12,
    P1_SLOPE_WIDTH_LO = 13,
    P1_SLOPE_WIDTH_HI = 14,
};

ParamFrame DefaultPara0();
ParamFrame DefaultPara1();

// Baud rate selected by the argument of the baud-rate command (index 0..4, anything else 19200).
int BaudForIndex(int index);
// Index of a baud rate in that table, or -1.
int IndexForBaud(int baud);

enum class EchoSync { Word0, Word1, None };

// Words of the hardware-information reply.
struct Hardware {
    std::uint16_t replyCode = 10;
    std::uint16_t family = 1;
    std::uint16_t modelCode = 20130;
    std::uint16_t maxPixel = 1024;
    std::uint16_t rangeWord = 1024;
    std::uint16_t firmwareVersion = 315;
    std::uint16_t scaleWord = 1024;
    // Words 3, 4, 5, 8 and 9, which the tool stores without evaluating them.
    std::array<std::uint16_t, 5> further = {1, 0, 0, 0, 0};
    // Explicit word values (index 0..17) written last, to build odd replies.
    std::vector<std::pair<int, std::uint16_t>> overrides;
};

struct SensorConfig {
    Hardware hw;
    // Names the model and version of the default hardware words (model code 20130, firmware 315).
    std::string firmwareText = "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR";
    int firmwareBytes = -1; // >= 0: send exactly this many bytes of the (zero-padded) text
    EchoSync echoSync = EchoSync::Word0;
    std::uint16_t recordCode = 18;
    int answerBytes = 0;                       // frame answers are padded with zero bytes up to this length
    std::size_t blockBytes = kVideoBlockBytes; // bytes sent for a video block (cut or zero-padded)
    bool strayBeforeBlock = false;             // a run frame goes out in front of every video block
    bool runReplyToRead = false;               // parameter reads are answered with a run frame only
    int readReplyWord0 = -1;                   // >= 0: word 0 of the answer to a parameter read (else sync)
    int readReplyWord1 = -1;                   // >= 0: word 1 of that answer (else the command's code)
    bool discardWrites = false;                // parameter writes are answered but not stored
    // Start values that differ from the defaults: memory (0 RAM, 1 EEPROM, 2 both), frame, word, value.
    struct ParamPreset {
        int memory;
        int frame;
        int word;
        std::uint16_t value;
    };
    std::vector<ParamPreset> paramPresets;
};

// One measurement as the run frame reports it.
struct Measurement {
    std::uint16_t leftEdge = 0;
    std::uint16_t rightEdge = 0;
    std::uint16_t measValue = 0;
    std::uint32_t measLength = 0;
    std::uint16_t teachValue = 0;
    std::uint16_t reportedTolerance = 0;
    std::uint16_t edgeCount = 0;
    std::uint16_t edgeSideA = 0;
    std::uint16_t edgeSideB = 0;
    std::uint16_t powerLevel = 0;
    std::uint16_t heldMaximum = 0;
    std::uint16_t heldMinimum = 0;
    std::uint16_t outputState = 0;
    std::uint16_t spareWord = 0;
    std::uint16_t triggerPixelCount = 0;
};

using Frame = std::array<std::uint8_t, 36>;

enum class ReplyKind { SensorFrame, FirmwareText, VideoBlock };

struct Reply {
    ReplyKind kind = ReplyKind::SensorFrame;
    std::vector<std::uint8_t> bytes; // exactly what goes on the line
    int switchToBaud = 0;            // > 0: the sensor's rate changes to this once the reply is sent
};

// Frame builders (word 0 = sync, word 1 = code).
Frame GenericFrame(std::uint16_t code, std::uint16_t argument, const ParamFrame& payload);
Frame RunFrame(const Measurement& m);
Frame RecordFrame(const Measurement& m, std::uint16_t code);

class SensorModel {
  public:
    explicit SensorModel(SensorConfig config = {});

    // The reply to one 36-byte request, or nothing (dummy frame, unknown command).
    std::optional<Reply> Handle(const std::uint8_t* request);
    // A record frame that the sensor sends without being asked (triggered transfer).
    Reply UnsolicitedRecord();
    // True while RS-232-Mode in RAM is 1: an edge at IN0 then sends a record frame.
    bool SendsOnTrigger() const { return ram_[1][P1_RS232_MODE] == 1; }

    SensorConfig& config() { return config_; }
    const SensorConfig& config() const { return config_; }

    const ParamFrame& ram(int frame) const { return ram_[frame == 0 ? 0 : 1]; }
    const ParamFrame& eeprom(int frame) const { return eeprom_[frame == 0 ? 0 : 1]; }
    void SetBaudIndex(int index); // the sensor's own rate code (PARA1 word 3 in RAM and EEPROM)

    // Measurement number n with the parameters in RAM now, held extremes left at 0.
    Measurement Measure(std::uint32_t n) const;
    // Number of measurements reported so far (run and record frames).
    std::uint32_t measurementCount() const { return count_; }
    bool calibrating() const { return calibrating_; }
    std::uint16_t objectiveType() const { return objective_; }
    std::uint16_t curveSwitch() const { return curveSwitch_; }

    // Points of the video profile and its full scale, derived from the hardware words as the tool does.
    int VideoPointCount() const;
    std::uint16_t VideoFullScale() const;
    std::uint32_t VideoPointPixel(std::uint32_t point) const;
    // Word `point` of the intensity profile (selector 0) or of the threshold curve (other selectors).
    std::uint16_t VideoWord(std::uint32_t point, std::uint16_t selector) const;

  private:
    Measurement NextMeasurement();
    Measurement Latest() const;
    Frame HardwareFrame() const;
    std::vector<std::uint8_t> FirmwareBytes() const;
    std::vector<std::uint8_t> VideoBlock(std::uint16_t start, std::uint16_t selector) const;
    Reply FrameReply(const Frame& frame) const;

    SensorConfig config_;
    std::array<ParamFrame, 2> ram_;
    std::array<ParamFrame, 2> eeprom_;
    std::uint32_t count_ = 0;
    std::uint16_t heldMax_ = 0;
    std::uint16_t heldMin_ = 0;
    bool calibrating_ = false;
    std::uint16_t objective_ = 0;
    std::uint16_t curveSwitch_ = 0;
};

} // namespace sim

// Both parameter frames between a parameter set and the sensor's RAM or EEPROM, as the window's GET and SEND
// move them: frame 0, a pause, frame 1. And the check of a write: both frames read back and compared word
// for word with what was sent.
#pragma once
#include "core/link_outcome.h"
#include "core/parameter_set.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace sensorlink {
class SensorLink;
}

namespace model {

// The pause GET and SEND leave between the two frames.
inline constexpr std::chrono::milliseconds kFramePause{100};

struct ParameterRead {
    // `current` with each frame that came; a frame that did not come keeps its values.
    params::ParameterSet set;
    sensorlink::Status frame0 = sensorlink::Status::Ok;
    sensorlink::Status frame1 = sensorlink::Status::Ok;
    bool ok() const { return frame0 == sensorlink::Status::Ok && frame1 == sensorlink::Status::Ok; }
    // The first status that is not Ok (Ok when both came).
    sensorlink::Status status() const { return frame0 != sensorlink::Status::Ok ? frame0 : frame1; }
};

// What a caller shows as each frame's exchange ends (before the pause), with that frame's status.
using FrameDone = std::function<void(std::uint16_t frame, sensorlink::Status status)>;

// Reads frame 0, then frame 1, each request carrying that frame of the set as it stands. Frame 1 is asked
// for also when frame 0 did not come or was stopped, as the window does; a lost port ends the read.
QCoro::Task<ParameterRead> ReadParameters(sensorlink::SensorLink& link, sensorlink::Memory memory,
                                          params::ParameterSet current,
                                          std::chrono::milliseconds pause = kFramePause, FrameDone done = {});

struct ParameterWrite {
    sensorlink::Status frame0 = sensorlink::Status::Ok;
    sensorlink::Status frame1 = sensorlink::Status::Ok;
    bool ok() const { return frame0 == sensorlink::Status::Ok && frame1 == sensorlink::Status::Ok; }
    sensorlink::Status status() const { return frame0 != sensorlink::Status::Ok ? frame0 : frame1; }
};

// Writes frame 0, then frame 1 of `set`: frame 1 also when frame 0 was not answered or was stopped, as the
// window does; a lost port ends the write.
QCoro::Task<ParameterWrite> WriteParameters(sensorlink::SensorLink& link, sensorlink::Memory memory,
                                            params::ParameterSet set,
                                            std::chrono::milliseconds pause = kFramePause,
                                            FrameDone done = {});

// One data word the sensor holds other than the one sent.
struct WordMismatch {
    std::uint16_t frame = 0;
    int word = 0; // 0..14
    std::uint16_t sent = 0;
    std::uint16_t held = 0;
};

struct Verification {
    ParameterRead readBack;
    std::vector<WordMismatch> mismatches; // empty when the frames match (or were not read)
    bool ok() const { return readBack.ok() && mismatches.empty(); }
};

// The 15 words of each frame of `sent` against those of `held`.
std::vector<WordMismatch> CompareFrames(const params::ParameterSet& sent, const params::ParameterSet& held);

// Reads both frames back from `memory` and compares them word for word with `sent`.
QCoro::Task<Verification> VerifyParameters(sensorlink::SensorLink& link, sensorlink::Memory memory,
                                           params::ParameterSet sent,
                                           std::chrono::milliseconds pause = kFramePause);

} // namespace model

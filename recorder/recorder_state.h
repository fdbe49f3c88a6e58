// State of the data recorder: whether a recording runs, its counted samples, and the service code of the
// increment-time control (from the settings file).
#pragma once
#include <cstdint>

constexpr std::uint16_t kDefaultServiceCode = 6385;

struct RecorderState {
    bool recording = false;
    std::int32_t samplesTaken = 0;
    std::uint16_t serviceCode = kDefaultServiceCode;
};

extern RecorderState gRecorder;
void ResetRecorderState();

// Arrays behind the video graph: intensity profile, threshold curves and the x positions of the points.
#pragma once
#include <cstdint>

struct VideoState {
    static constexpr int kPoints = 1024;
    std::uint16_t videoProfile[kPoints] = {};
    std::uint16_t sensorThresholdCurve[kPoints] = {};
    std::uint16_t videoThresholdLine[kPoints] = {};
    std::uint16_t thresholdPreview[kPoints] = {};
    double videoPointPositions[kPoints] = {};
    int videoDataSelector = 0;
    // The curve switch as chosen (by the user, or by the sensor's profile): 0 reads the intensity profile,
    // else the sensor's threshold curve.
    std::uint16_t curveSwitch = 0;
    // True while the threshold slider's own block read runs: a drag step that arrives meanwhile would
    // flush the line under it and leave it to time out.
    bool sliderReading = false;
    // The slider was released while that read ran: its line is drawn once the profile is in.
    bool drawAfterRead = false;
};

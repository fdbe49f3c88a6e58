// State of the data recorder: whether a recording runs, its counted samples, the file the user agreed to
// replace, and the service code of the increment-time control (from the settings file).
#pragma once
#include <cstdint>
#include <string>

constexpr std::uint16_t kDefaultServiceCode = 6385;

struct RecorderState {
    bool recording = false;
    // The transfer mode's rule dimmed the file choice when it last applied: a recording's end restores it.
    bool fileChoiceDimmed = false;
    std::int32_t samplesTaken = 0;
    // How the running or last recording ended (a RecordingOutcome), 0 while it goes on. The shared stop
    // flag of the live modes is set beside it, for the operations that read that flag.
    int outcome = 0;
    // Dummy frames of the recorder's STOP not yet written: a recording ends after them.
    int stopFramesPending = 0;
    // An existing file chosen with Yes to the overwrite question: the next start replaces it unasked.
    std::string overwriteConfirmedPath;
    std::uint16_t serviceCode = kDefaultServiceCode;
    // The next recording's plan as the user set it on the page: seconds between samples, and their number.
    double increment = 0.0;
    std::uint16_t sampleCount = 0;
};

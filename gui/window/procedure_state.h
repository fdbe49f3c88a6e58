// State of the sensor procedures: the width calibration between its steps and the objective controls'
// show/hide toggle, one per window.
#pragma once
#include <cstdint>

struct ProcedureState {
    double widthFactor = 0.0;          // nominal / measured width, kept from ACCEPT to SAVE
    std::uint16_t savedEvalMode = 0;   // Eval-Mode when the calibration was activated
    bool evalModeSaved = false;        // savedEvalMode holds a value taken since the last EXIT
    int calibrationStarted = 0;        // set when the activation is issued, cleared by EXIT
    bool step1On = false;              // the step box is ticked (by the user, or as a step leaves it)
    std::uint16_t objectiveToggle = 0; // 0: the next right double-click shows the objective controls
    double pressPauseEnds = 0.0;       // tk::Timer() time until which a calibration press waits
};

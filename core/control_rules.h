// Which controls are dimmed or shown, decided from the mode selectors and the sensor's firmware. The shell
// applies the answer; nothing here knows a widget.
#pragma once
#include <cstdint>
#include <optional>

namespace rules {

// What asks for a decision. Each asks for the controls it governs only.
enum class Trigger {
    StartUp,             // the refresh after start-up, from the controls' values
    SetRead,             // a whole ParameterSet has been read, before it is shown
    ShowSet,             // the whole ParameterSet has been shown in the controls
    ToleranceModeChosen, // the user chose a Tolerance-Mode
    HardwareModeChosen,  // the user chose a Hardware-Mode
    IntTriggerChosen,    // the user chose an Int.-Trigger-Mode
    PowerModeChosen,     // the user chose a Power-Mode
    AnalogModeChosen,    // the user chose an Analog-Out-Mode
    ThresholdModeChosen, // the user chose a Video-Thd-Mode
};

// The mode values the rules look at: the set's fields when the set is shown, else the selectors' values.
struct Modes {
    std::uint16_t toleranceMode = 0;
    std::uint16_t hardwareMode = 0;
    std::uint16_t intTriggerMode = 0;
    std::uint16_t powerMode = 0;
    std::uint16_t analogOutMode = 0;
    std::uint16_t videoThdMode = 0;
    std::uint16_t rs232Mode = 0;
};

// The decision; a control without a value keeps its state.
struct DependentControls {
    std::optional<bool> toleranceInputsDimmed; // upper and lower tolerance inputs
    std::optional<bool> toleranceModeDimmed;   // Tolerance-Mode selector
    std::optional<bool> intTriggerDimmed;      // Int.-Trigger-Mode selector
    std::optional<bool> triggerPixelDimmed; // Trigger-Pixel input and the main window's trigger-pixel display
    std::optional<bool> powerSliderDimmed;  // Power slider (dimmed: it shows the live power level)
    std::optional<bool> analogGroupVisible; // the main window's analog-output group
    std::optional<bool> saveThresholdDimmed; // save-threshold button
    std::optional<bool> curveSwitchDimmed;   // threshold curve selector
    std::optional<bool> incrementTimeDimmed; // recorder's increment-time input
    std::optional<bool> extInputDimmed;      // Ext.-Input-Mode selector
    std::optional<bool> videoGraphShown;     // the VideoGraph in place of the RollGraph and the SpareGraph
    // Firmware without power control: Tolerance-Mode 0 (in the set too), the exposure slider 2 and the
    // Power-Mode selector 0 are shown.
    bool showOldFirmwareValues = false;

    bool operator==(const DependentControls&) const = default;
};

DependentControls DecideDependentControls(Trigger trigger, const Modes& modes, std::uint16_t firmware);

// Power-Mode 1 on firmware with power control: the sensor sets the power and reports it as it measures.
bool PowerIsLive(std::uint16_t powerMode, std::uint16_t firmware);

// The connection as the controls that talk to the sensor see it.
enum class Connection {
    NoLine,     // no port open, or the device went away
    Refused,    // the sensor did not answer the echo check, or its series or firmware was refused
    Identified, // a compatible sensor answers on an open line
};

// What holds the line.
enum class Activity { Idle, RunMode, VideoMode, Recording };

// Which of the controls that talk to the sensor are dimmed.
struct SensorControls {
    bool run = true;
    bool video = true;
    bool reset = true; // reset of the extremes
    bool teach = true;
    bool send = true;
    bool get = true;

    bool operator==(const SensorControls&) const = default;
};

// Without a compatible sensor nothing that needs it is usable; without a line SEND and GET stay for parameter
// files. A live mode or a recording dims what would start another use of the line beside it.
SensorControls DecideSensorControls(Connection connection, Activity activity);

// The live display as a live mode starts or ends (a recording is no live mode: it counts as idle here): which
// graph and which of its view toggles (ZOOM of the roll graph, RAW of the video graph) are shown, and whether
// the save-threshold button is dimmed. A part without a value keeps its state.
struct LivePanel {
    std::optional<bool> rollGraphShown;
    std::optional<bool> videoGraphShown;
    std::optional<bool> spareGraphShown;
    std::optional<bool> zoomShown;
    std::optional<bool> rawShown;
    bool saveThresholdDimmed = true;
    bool operator==(const LivePanel&) const = default;
};
// Run mode shows the roll graph with ZOOM, video mode the video graph with RAW; both dim the threshold's
// save, which may not cut into them. Back to idle the graphs stay as the mode left them and the save follows
// the threshold mode (FIXED has nothing to save).
LivePanel DecideLivePanel(Activity activity, std::uint16_t videoThdMode);

// What a user's choice of the RS-232 transfer mode does on the recorder page, by firmware version.
struct TransferModeRule {
    bool timingDimmed = false;   // increment time and sample count
    bool recorderDimmed = false; // START, file selection, recorder stop and file name
    bool in0Trigger = false; // IN0 becomes the edge trigger (1); otherwise it shows the parameter set's value
    bool operator==(const TransferModeRule&) const = default;
};

// The rule for `mode` with `firmwareVersion` (version times 100); nothing for a mode the firmware does
// not offer, which leaves every control as it is.
std::optional<TransferModeRule> DecideTransferMode(std::uint16_t firmwareVersion, std::uint16_t mode);

} // namespace rules

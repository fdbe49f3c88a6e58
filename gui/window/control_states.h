// Every control state that a rule decides (dimmed, enabled, shown) is set here and nowhere else. The rules
// decide from the connection, what holds the line, the modes the pages show, the transfer mode, the
// profile and the firmware (core/control_rules.h, the calibration's steps in core/procedure_math.h, the
// profile table); these functions apply their decisions to the window's controls.
#pragma once
#include "core/control_rules.h"
#include "core/procedure_math.h"
#include "core/profile_table.h"

#include <cstdint>
#include <optional>

struct Window;

// ---- the connection ----
// A port is open and has not gone away since it was opened.
bool SensorLineUp(Window& w);
// The connection as the sensor controls see it.
rules::Connection SensorConnection(Window& w);
// Marks the connected sensor as refused or not answering (1) or as identified (0), then applies it; any value
// above 1 counts as 1.
void SetSensorControlsDimmed(Window& w, int flag);
// The open device went away: what needs the sensor is dimmed, and the texts of the action that was running
// are held back so that the loss stays on the StatusLine until the user's next action.
void OnSensorLineLost(Window& w);

// ---- the sensor controls and the live display ----
// Dims or enables the sensor controls (RUN, VIDEO, SEND, GET, RESET, TEACH) as the connection and what
// holds the line allow: all six are dimmed for a sensor that was refused or did not answer; without an open
// line RUN, VIDEO, RESET and TEACH are dimmed while SEND and GET stay usable for parameter files (with the
// sensor as their memory they say that none is connected).
// What the main panel shows of the connection: the window title names the sensor, the port or server, and
// the rate (or says that none is connected), and a network server shows its address in place of the port
// number.
void ShowConnection(Window& w);
void ApplySensorControls(Window& w, rules::Activity activity = rules::Activity::Idle);
// The controls as a live mode starts (RunMode, VideoMode) or ends (Idle): the sensor controls, the graph and
// view toggle shown, the save-threshold button.
void ApplyLiveControls(Window& w, rules::Activity activity);

// ---- the parameter pages ----
// Dims, enables, shows and hides the controls as the rules decided; controls without a decision stay.
void ApplyDependentControls(Window& w, const rules::DependentControls& decision);
// Applies what the rules decide for the user's choice of a mode, as the selector of `mode` shows it now.
void ApplyChosenMode(Window& w, rules::Trigger trigger, std::uint16_t rules::Modes::*mode);
// The controls a sensor's profile dims or enables as it is identified.
void ApplyProfileControls(Window& w, const profiles::Profile& profile);

// ---- the recorder and the calibration pages ----
// The recorder's controls as the transfer mode shown allows them, outside a recording; the rule, or nothing
// for a mode the firmware does not offer (every control stays).
std::optional<rules::TransferModeRule> ApplyTransferModeControls(Window& w);
// A recording starts: what would start another use of the line or change its file or mode is dimmed, the
// fields that follow it are enabled. It ends: START and the mode selector enabled again, the file choice
// as the transfer mode's rule has it.
void ApplyRecordingControls(Window& w, bool recording);
// START enabled again (the recorder's STOP with no recording left to end).
void EnableRecordingStart(Window& w);
// The step box, ACCEPT and SAVE as a step of the width calibration leaves them; the step box enabled once
// the calibration is activated; ACCEPT as the step box is ticked or not.
void ApplyCalibrationStep(Window& w, const procedures::CalibrationControls& controls);
void EnableCalibrationStepBox(Window& w);
void ApplyCalibrationAccept(Window& w, bool enabled);
// The service code opens the objective change and the slope input.
void OpenServiceControls(Window& w);

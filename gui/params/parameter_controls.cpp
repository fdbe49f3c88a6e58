#include "gui/params/parameter_controls.h"

#include "core/display_math.h"
#include "core/parameter_bounds.h"
#include "core/parameter_file.h"
#include "core/status_texts.h"
#include "gui/display/run_mode.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/help_texts.h"
#include "gui/params/memory_target.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_transfer.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/user_paths.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"

#include <QFileInfo>

namespace {

// Applies what the rules decide for the user's choice of `mode` in a selector.
void ApplyChoice(rules::Trigger trigger, std::uint16_t rules::Modes::*mode, std::uint16_t value) {
    rules::Modes modes;
    modes.*mode = value;
    ApplyDependentControls(rules::DecideDependentControls(trigger, modes, gProfile.firmwareVersion));
}

void ShowToleranceMm(int lengthDisplay, std::uint16_t tolerance) {
    tk::SetCtrlDouble(gShell.mainPanel, lengthDisplay, display::ToleranceLength(gParams.set, tolerance));
}

} // namespace

// ---- selectors ----------------------------------------------------------------------------------------

int CC_DROPtolerancemode(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK) {
        RequestHelp(panel, control);
    } else if (event == tk::EVENT_COMMIT) {
        const std::uint16_t v = tk::GetCtrlU16(panel, control);
        ApplyChoice(rules::Trigger::ToleranceModeChosen, &rules::Modes::toleranceMode, v);
        if (v == 0) {
            tk::SetCtrlInt(panel, PARAPANEL1_NEDITToleranceUP, gParams.set.para0.upperTolerance);
            tk::SetCtrlInt(panel, PARAPANEL1_NEDITToleranceLO, gParams.set.para0.lowerTolerance);
        }
    }
    return 0;
}

int CC_DROPhardware(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(panel, control);
    else if (event == tk::EVENT_COMMIT)
        ApplyChoice(rules::Trigger::HardwareModeChosen, &rules::Modes::hardwareMode,
                    tk::GetCtrlU16(panel, control));
    return 0;
}

int CC_DROPintrgMode(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(panel, control);
    else if (event == tk::EVENT_VAL_CHANGED)
        ApplyChoice(rules::Trigger::IntTriggerChosen, &rules::Modes::intTriggerMode,
                    tk::GetCtrlU16(panel, control));
    return 0;
}

int CC_DROP_PowerMode(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(panel, control);
    else if (event == tk::EVENT_VAL_CHANGED)
        ApplyChoice(rules::Trigger::PowerModeChosen, &rules::Modes::powerMode,
                    tk::GetCtrlU16(panel, control));
    return 0;
}

int CC_DROPanaMode(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(panel, control);
    else if (event == tk::EVENT_COMMIT)
        ApplyChoice(rules::Trigger::AnalogModeChosen, &rules::Modes::analogOutMode,
                    tk::GetCtrlU16(panel, control));
    return 0;
}

// ---- numeric inputs -----------------------------------------------------------------------------------

int CC_NEDITToleranceUP(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK) {
        RequestHelp(panel, control);
    } else if (event == tk::EVENT_VAL_CHANGED) {
        const std::uint16_t v = params::BoundUpperTolerance(tk::GetCtrlU16(panel, control),
                                                            gParams.set.para0.teachValue, gProfile.maxPixel);
        tk::SetCtrlInt(panel, control, v);
        ShowToleranceMm(MAINPANEL_UpperToleranceMm, v);
    }
    return 0;
}

int CC_NEDITToleranceLO(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK) {
        RequestHelp(panel, control);
    } else if (event == tk::EVENT_VAL_CHANGED) {
        const std::uint16_t v =
            params::BoundLowerTolerance(tk::GetCtrlU16(panel, control), gParams.set.para0.teachValue);
        tk::SetCtrlInt(panel, control, v);
        ShowToleranceMm(MAINPANEL_LowerToleranceMm, v);
    }
    return 0;
}

int CC_NEDITTeach(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(panel, control);
    else if (event == tk::EVENT_COMMIT)
        tk::SetCtrlInt(panel, control,
                       params::BoundTeachValue(tk::GetCtrlU16(panel, control), gProfile.maxPixel));
    return 0;
}

int CC_NEDITEdgeLeft(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK) {
        RequestHelp(panel, control);
    } else if (event == tk::EVENT_COMMIT) {
        std::uint16_t v = tk::GetCtrlU16(panel, control);
        if (auto bounded = params::BoundEvalBegin(v, gProfile.evalWindowMin, gProfile.evalWindowMax)) {
            v = *bounded;
            gParams.set.para0.evalBegin = v;
        }
        tk::SetCtrlInt(panel, control, v);
        tk::SetGraphCursor(panel, MAINPANEL_EvaluationGraph, 2, v, 1.0);
    }
    return 0;
}

int CC_NEDITEdgeRight(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK) {
        RequestHelp(panel, control);
    } else if (event == tk::EVENT_COMMIT) {
        std::uint16_t v = tk::GetCtrlU16(panel, control);
        if (auto bounded = params::BoundEvalEnd(v, gProfile.evalWindowMin, gProfile.evalWindowMax)) {
            v = *bounded;
            gParams.set.para0.evalEnd = v;
        }
        tk::SetCtrlInt(panel, control, v);
        tk::SetGraphCursor(panel, MAINPANEL_EvaluationGraph, 3, v, 1.0);
    }
    return 0;
}

// ---- memory target ------------------------------------------------------------------------------------

namespace {

// The three radio buttons act as one choice. A click on the choice already selected keeps it: falling back
// to RAM there would send a SEND meant for a file to the sensor.
int MemoryRadio(int event, int target) {
    if (event == tk::EVENT_VAL_CHANGED)
        SelectMemoryTarget(target);
    return 0;
}

} // namespace

int CC_RBTRam(int, int, int event, void*, int, int) {
    return MemoryRadio(event, MEMORY_RAM);
}
int CC_RBTEeprom(int, int, int event, void*, int, int) {
    return MemoryRadio(event, MEMORY_EEPROM);
}
int CC_RBTFile(int, int, int event, void*, int, int) {
    return MemoryRadio(event, MEMORY_FILE);
}

// ---- SEND and GET -------------------------------------------------------------------------------------

namespace {

// Parameter-file dialogs open in the folder of the file last chosen, at first in the default data folder.
bool ChooseParameterFile(const std::string& title, bool save, std::string* path) {
    const std::string folder =
        gParams.parameterFileFolder.empty() ? DefaultDataDirectory() : gParams.parameterFileFolder;
    if (!tk::FileSelectPopup(folder, "KORVA-PARA.ini", "*.ini", title, save, path))
        return false;
    gParams.parameterFileFolder = QFileInfo(QString::fromStdString(*path)).absolutePath().toStdString();
    return true;
}

// `shownBefore` is the StatusLine's text before SEND: a cancelled dialog puts it back and reports nothing.
void SendToFile(const std::string& shownBefore) {
    if (!CollectParameters())
        return;
    std::string path;
    if (!ChooseParameterFile(Text(Msg::ParameterFileSaveTitle), true, &path)) {
        ShowStatusLine(shownBefore);
        return;
    }
    // A name typed without an extension gets the parameter files' one.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += ".ini";
    if (QFileInfo::exists(QString::fromStdString(path)) &&
        !tk::ConfirmPopup(Text(Msg::AttentionCapsTitle), Text(Msg::ParameterFileExists))) {
        ShowStatusLine(Text(Msg::ParametersNotSavedToFile));
        return;
    }
    // A file that cannot be written is reported as such, and a new file says that it was saved.
    ShowStatusLine(params::SaveParameterFile(gParams.set, path) ? Text(Msg::ParametersSavedToFile)
                                                                : Text(Msg::ParametersFileSaveFailed));
}

constexpr double kPauseBetweenFrames = 0.1; // seconds between the two frames of SEND and GET

// SEND: both frames, the second after a pause, with no run request between them.
QCoro::Task<> SendBothFrames(int target) {
    LineSequence::Hold hold = co_await WindowLineSequence().take();
    co_await SendParameterFrameToSensor(target, 0);
    co_await PauseFor(kPauseBetweenFrames);
    co_await SendParameterFrameToSensor(target, 1);
}

// GET's press: the dummy frame ends whatever the sensor was doing, a short pause before the reads.
QCoro::Task<> GetPress() {
    LineSequence::Hold hold = co_await WindowLineSequence().take();
    co_await SendDummyFrameOnLine();
    co_await PauseFor(0.05);
}

// GET: both frames into the set (from the file already read: only shown), then the list of what a file
// read in part did not take.
QCoro::Task<> GetBothFrames(int target, std::string partialList) {
    {
        LineSequence::Hold hold = co_await WindowLineSequence().take();
        co_await FetchParameterFrameFromSensor(target, 0);
        co_await PauseFor(kPauseBetweenFrames);
        co_await FetchParameterFrameFromSensor(target, 1);
        co_await PauseFor(kPauseBetweenFrames);
    }
    if (!partialList.empty())
        tk::MessagePopup(Text(Msg::ParameterFileReadInPartTitle), partialList);
}

} // namespace

int CC_BTNSend(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_CLICK) {
        RequestHelp(panel, control);
        return 0;
    }
    if (event != tk::EVENT_COMMIT)
        return 0;
    const std::string shownBefore = StatusLineText();
    ShowStatusLine(Text(Msg::Transmit));
    const int target = gParams.memoryTarget;
    if (target == MEMORY_FILE) {
        SendToFile(shownBefore);
        return 0;
    }
    if (!SensorLineUp()) {
        ShowStatusLine(kNoSensorText);
        return 0;
    }
    if (!CollectParameters())
        return 0;
    StartOperation(SendBothFrames(target));
    return 0;
}

int CC_BTNGet(int panel, int control, int event, void*, int, int) {
    const int target = gParams.memoryTarget;
    switch (event) {
    case tk::EVENT_RIGHT_CLICK:
        RequestHelp(panel, control);
        break;
    case tk::EVENT_LEFT_CLICK:
        gLink.stopRequest = 1;
        if (target != MEMORY_FILE)
            StartOperation(GetPress());
        break;
    case tk::EVENT_COMMIT: {
        params::PartialReadTexts partial;
        if (target == MEMORY_FILE) {
            std::string path;
            if (!ChooseParameterFile(Text(Msg::ParameterFileOpenTitle), false, &path)) {
                ShowStatusLine(Text(Msg::ParametersNotReadFromFile));
                break;
            }
            // An unreadable file is reported and leaves the parameters as they are.
            const auto report = params::LoadParameterFile(gParams.set, path, gProfile.maxPixel);
            if (!report) {
                ShowStatusLine(Text(Msg::ParametersNotReadFromFile));
                break;
            }
            // A file read in part says what it did not take, so that a set mixed from the file and the
            // values held before is not mistaken for the file's.
            if (report->Complete()) {
                ShowStatusLine(Text(Msg::ParametersReadFromFile));
            } else {
                partial = params::DescribePartialRead(*report, kStatusTextSize);
                ShowStatusLine(partial.status);
            }
        } else if (!SensorLineUp()) {
            ShowStatusLine(kNoSensorText);
            break;
        }
        StartOperation(GetBothFrames(target, partial.list));
        break;
    }
    default:
        break;
    }
    return 0;
}

void RegisterParameterCallbacks() {
    tk::RegisterCallback("CC_DROPtolerancemode", &CC_DROPtolerancemode);
    tk::RegisterCallback("CC_DROPhardware", &CC_DROPhardware);
    tk::RegisterCallback("CC_DROPintrgMode", &CC_DROPintrgMode);
    tk::RegisterCallback("CC_DROP_PowerMode", &CC_DROP_PowerMode);
    tk::RegisterCallback("CC_DROPanaMode", &CC_DROPanaMode);
    tk::RegisterCallback("CC_NEDITToleranceUP", &CC_NEDITToleranceUP);
    tk::RegisterCallback("CC_NEDITToleranceLO", &CC_NEDITToleranceLO);
    tk::RegisterCallback("CC_NEDITTeach", &CC_NEDITTeach);
    tk::RegisterCallback("CC_NEDITEdgeLeft", &CC_NEDITEdgeLeft);
    tk::RegisterCallback("CC_NEDITEdgeRight", &CC_NEDITEdgeRight);
    tk::RegisterCallback("CC_RBTRam", &CC_RBTRam);
    tk::RegisterCallback("CC_RBTEeprom", &CC_RBTEeprom);
    tk::RegisterCallback("CC_RBTFile", &CC_RBTFile);
    tk::RegisterCallback("CC_BTNSend", &CC_BTNSend);
    tk::RegisterCallback("CC_BTNGet", &CC_BTNGet);
    // The other parameter controls only explain themselves; the help fallback gives them their right click.
}

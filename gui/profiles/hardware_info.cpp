#include "gui/profiles/hardware_info.h"
#include "gui/window/window.h"

#include "core/profile_table.h"
#include "core/status_texts.h"
#include "gui/params/control_limits.h"
#include "gui/procedures/calibration_panel.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"

#include <algorithm>

namespace {

// A value the profile presets in the control of a parameter field (which keeps what it shows); the states
// of the controls follow with ApplyProfileControls.
void ApplySetting(Window& w, params::FieldRef field, const profiles::ControlSetting& s) {
    if (s.value)
        ShowParameter(w, field, *s.value);
}

// The same for a selector whose value the window keeps.
void ApplySetting(QWidget* control, const profiles::ControlSetting& s, std::uint16_t& kept) {
    if (s.value) {
        tk::SetCtrlInt(control, *s.value);
        kept = static_cast<std::uint16_t>(*s.value);
    }
}

void ApplyProfile(Window& w, const profiles::Profile& p) {
    const Ui::MainPanel& main = MainForm(w);
    const Ui::CalibrationPanel& calibration = w.calibrationPage->form();

    tk::SetAxisRange(main.videoGraph, tk::AXIS_X, true, 1.0, p.videoAxisMax);
    tk::SetAxisRange(main.spareGraph, tk::AXIS_X, true, 1.0, 256.0);
    for (int i = 0; i < 256; ++i)
        w.video.videoPointPositions[i] = static_cast<double>(i) * p.pointStep;

    if (p.infoBox)
        for (int line = 0; line < 4; ++line)
            tk::ReplaceTextBoxLine(calibration.stepsTextBox, line,
                                   (*p.infoBox)[static_cast<std::size_t>(line)]);
    if (p.objective)
        tk::SetCtrlInt(calibration.objectiveTypeSelector, *p.objective);
    if (p.lengthDigits)
        tk::SetCtrlPrecision(main.lengthDisplay, *p.lengthDigits);

    for (std::size_t i = 0; i < p.extInputItems.size(); ++i)
        tk::ReplaceListItem(SignalForm(w).externalInputSelector, static_cast<int>(i), p.extInputItems[i],
                            static_cast<int>(i));
    for (std::size_t i = 0; i < p.rs232Items.size(); ++i)
        tk::ReplaceListItem(w.recorderPage->form().transferModeSelector, static_cast<int>(i), p.rs232Items[i],
                            static_cast<int>(i));
    ApplySetting(w, params::P0(&params::Para0::hardwareMode), p.hardwareMode);
    ApplySetting(w, params::P0(&params::Para0::powerMode), p.powerMode);
    // The exposure minimum is a parameter limit: the controls take it, with the new MaxPixel, from the
    // limits table.
    ApplyParameterLimits(w);
    ApplySetting(w, params::P1(&params::Para1::integrationTime), p.integrationTime);
    ApplySetting(SignalForm(w).curveSwitchSelector, p.curveSwitch, w.video.curveSwitch);
    if (p.toleranceDigits) {
        tk::SetCtrlPrecision(main.upperToleranceMmDisplay, *p.toleranceDigits);
        tk::SetCtrlPrecision(main.lowerToleranceMmDisplay, *p.toleranceDigits);
    }
    if (p.familyPointStep)
        for (int i = 0; i < p.videoPointCount; ++i)
            w.video.videoPointPositions[i] = static_cast<double>(i) * p.familyPointStep;
    ApplyProfileControls(w, p);
}

} // namespace

int TakeHardwareInfo(Window& w, sensorlink::Status status, const profiles::HardwareInfo& info) {
    if (status != sensorlink::Status::Ok && status != sensorlink::Status::WrongReply) {
        SetStatusText(w, Text(Msg::ReplyTimeout));
        return 0;
    }
    // A run or record reply brings no words; only a generic one, valid or not, is taken.
    const bool generic =
        std::any_of(info.words.begin(), info.words.end(), [](std::uint16_t word) { return word != 0; });
    if (status != sensorlink::Status::Ok && !generic)
        return 0;
    // The sensor took the reply's words and its model's profile; the panels follow.
    if (status != sensorlink::Status::Ok) {
        ApplyParameterLimits(w); // the reply's MaxPixel was taken all the same
        return 0;
    }
    if (w.sensor.modelProfile())
        ApplyProfile(w, *w.sensor.modelProfile());
    return 1;
}

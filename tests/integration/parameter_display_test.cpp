// Showing the parameter set in the controls: firmware rules, the tolerance inputs, the analog group and
// the evaluation graph.
#include "support/tool_fixture.h"

#include "gui/params/parameter_display.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"

#include <functional>

namespace {

// Runs one test body over a table of cases, each pairing a firmware version and an edit of the
// parameter set with the checks on what the controls then show. The body puts the firmware version
// into the profile, lets the case edit the set, calls ApplyParameterSet once and only then runs
// the checks. The cases hold no window state of their own: their lambdas capture nothing and reach
// the window through W() and the form accessors when they are called. Everything a case wants
// shown must therefore be in place when its edit returns.
struct DisplayCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // use only characters GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    std::uint16_t firmware;
    // Runs before the set is shown; it may also change the profile or hand the sensor a
    // measurement, as two of the cases do.
    std::function<void(params::ParameterSet&)> set;
    std::function<void()> check;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// a failure would show the struct as raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyParameters : public ToolFixture, public testing::WithParamInterface<DisplayCase> {};

TEST_P(ApplyParameters, ShowsTheSetWithItsRules) {
    LoadOnly();
    EditProfile([&](ProfileState& p) { p.firmwareVersion = GetParam().firmware; });
    EditParameters(GetParam().set);
    // Must follow both edits: the firmware rules and the values are read here, so a later change
    // to the profile or the set would not reach the controls.
    ApplyParameterSet(W());
    GetParam().check();
}

bool Dimmed(QWidget* control) {
    return tk::IsCtrlDimmed(control);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyParameters,
    testing::Values(
        DisplayCase{"firmware312ResetsToleranceMode", 312,
                    [](params::ParameterSet& s) {
                        // Any non-zero mode would do: the check needs a value that the reset to 0
                        // visibly changes.
                        s.para1.toleranceMode = 5;
                        s.para1.integrationTime = 9;
                        s.para0.upperTolerance = 33;
                        s.para0.hardwareMode = 0;
                    },
                    [] {
                        // The reset reaches the stored set, not just the selector, so a later read
                        // of the set gives 0 as well.
                        EXPECT_EQ(W().sensor.params().para1.toleranceMode, 0);
                        EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().toleranceModeSelector), 0);
                        EXPECT_FALSE(Dimmed(EvaluationForm().upperToleranceInput));
                        EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().upperToleranceInput), 33);
                        // Here only the display differs: the slider shows 2 while the set keeps
                        // its 9, as the next check confirms.
                        EXPECT_EQ(tk::GetCtrlInt(SignalForm().exposureTimeSlider), 2);
                        EXPECT_EQ(W().sensor.params().para1.integrationTime, 9);
                        EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerModeSelector), 0);
                    }},
        DisplayCase{"firmware315DimsInternalTrigger", 315,
                    [](params::ParameterSet& s) { s.para1.intTriggerMode = 1; },
                    [] {
                        EXPECT_TRUE(Dimmed(EvaluationForm().internalTriggerSelector));
                        EXPECT_TRUE(Dimmed(EvaluationForm().triggerPixelInput));
                        EXPECT_TRUE(Dimmed(MainForm().triggerPixelsDisplay));
                    }},
        DisplayCase{"firmware316EnablesTriggerPixels", 316,
                    [](params::ParameterSet& s) { s.para1.intTriggerMode = 1; },
                    [] {
                        // Same trigger mode as the case before, one firmware version later: 315
                        // and 316 pin both sides of the boundary.
                        EXPECT_FALSE(Dimmed(EvaluationForm().triggerPixelInput));
                        EXPECT_FALSE(Dimmed(MainForm().triggerPixelsDisplay));
                    }},
        DisplayCase{"hardwareModeOneWithToleranceModeZero", 318,
                    [](params::ParameterSet& s) {
                        s.para0.hardwareMode = 1;
                        s.para1.toleranceMode = 0;
                    },
                    [] {
                        EXPECT_FALSE(Dimmed(EvaluationForm().upperToleranceInput));
                        EXPECT_FALSE(Dimmed(EvaluationForm().lowerToleranceInput));
                    }},
        DisplayCase{"toleranceModeShowsTheReportedTolerance", 318,
                    [](params::ParameterSet& s) {
                        s.para1.toleranceMode = 10;
                        MeasurementValues reported;
                        reported.reportedTolerance = 42; // as a run reply reported it
                        // The reported tolerance belongs to the sensor's measurement, not to the
                        // set, so it is handed over separately and before the set is shown.
                        W().sensor.takeMeasurement(reported);
                    },
                    [] {
                        EXPECT_TRUE(Dimmed(EvaluationForm().upperToleranceInput));
                        // Both inputs show the one reported value, 42, in place of the two
                        // tolerances in the set.
                        EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().upperToleranceInput), 42);
                        EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().lowerToleranceInput), 42);
                        EXPECT_FALSE(Dimmed(EvaluationForm().toleranceModeSelector));
                    }},
        DisplayCase{"powerMode1With313", 313, [](params::ParameterSet& s) { s.para0.powerMode = 1; },
                    [] { EXPECT_FALSE(Dimmed(SignalForm().powerSlider)); }},
        DisplayCase{"powerMode1With314", 314, [](params::ParameterSet& s) { s.para0.powerMode = 1; },
                    [] { EXPECT_TRUE(Dimmed(SignalForm().powerSlider)); }},
        DisplayCase{"hundredPixelsAtTenMicrometres", 318,
                    [](params::ParameterSet& s) {
                        s.para0.upperTolerance = 100;
                        // Slopes are stored in 1/1024 micrometre per pixel: 10240 / 1024 = 10, and
                        // 100 pixels * 10 = 1000 micrometres, shown as 1.0 mm.
                        s.para1.umSlope = 10240;
                    },
                    [] { EXPECT_DOUBLE_EQ(tk::GetCtrlDouble(MainForm().upperToleranceMmDisplay), 1.0); }},
        DisplayCase{"autoThresholdAt310KeepsTheCurveSwitch", 310,
                    [](params::ParameterSet& s) {
                        s.para0.videoThdMode = 1;
                        s.para1.videoThdAuto = 66;
                    },
                    [] {
                        EXPECT_FALSE(Dimmed(SignalForm().saveThresholdButton));
                        EXPECT_TRUE(Dimmed(SignalForm().curveSwitchSelector))
                            << "it starts dimmed and stays so";
                        // With threshold mode 1 the slider takes its value from videoThdAuto.
                        EXPECT_EQ(tk::GetCtrlInt(SignalForm().videoThresholdSlider), 66);
                    }},
        DisplayCase{"analogOutShowsItsGroup", 318, [](params::ParameterSet& s) { s.para0.analogOutMode = 2; },
                    [] {
                        // The element type is spelled out so that pointers to different control
                        // classes all convert to QWidget*.
                        for (QWidget* c : std::initializer_list<QWidget*>{
                                 MainForm().analogOutDisplay, MainForm().analogMaxDisplay,
                                 MainForm().analogMinDisplay, MainForm().resetButton, MainForm().analogGroup})
                            EXPECT_TRUE(tk::IsCtrlVisible(c)) << c->objectName().toStdString();
                    }},
        DisplayCase{"triggeredTransferDimsTheIncrement", 318,
                    [](params::ParameterSet& s) { s.para1.rs232Mode = 1; },
                    [] { EXPECT_TRUE(tk::IsCtrlDimmed(RecorderForm().incrementInput)); }},
        DisplayCase{"evalEndZeroShows256AndTheGraphFollows", 318,
                    [](params::ParameterSet& s) {
                        s.para0.evalEnd = 0;
                        // Lies beyond both the 2048 pixels of this profile and the shown end of
                        // 256; the begin input then falls back to 1 instead of stopping at the
                        // nearest limit.
                        s.para0.evalBegin = 3000;
                        ToolFixture::EditProfile([](ProfileState& p) { p.maxPixel = 2048; });
                    },
                    [] {
                        EXPECT_EQ(tk::GetCtrlInt(MainForm().evalEndInput), 256);
                        EXPECT_EQ(tk::GetCtrlInt(MainForm().evalBeginInput), 1);
                        double x = 0, y = 0;
                        // Cursor 3 stands at the end as shown, 256, not at the stored 0.
                        tk::GetGraphCursor(MainForm().evaluationGraph, 3, &x, &y);
                        EXPECT_EQ(x, 256);
                        EXPECT_EQ(y, 0.75);
                        double lo = 0, hi = 0;
                        tk::GetAxisRange(MainForm().evaluationGraph, tk::AXIS_X, &lo, &hi);
                        // The axis counts pixels from 1 up to the profile's maxPixel.
                        EXPECT_EQ(lo, 1.0);
                        EXPECT_EQ(hi, 2048.0);
                        const auto rects = tk::GraphRectangles(MainForm().evaluationGraph);
                        // An ASSERT because front() on an empty list is undefined; it returns from
                        // this lambda, which has to return void for that.
                        ASSERT_FALSE(rects.empty());
                        EXPECT_EQ(rects.front().x2, 2048.0);
                        EXPECT_EQ(rects.front().fillColor, 0xA0A0A0u);
                    }}),
    [](const testing::TestParamInfo<DisplayCase>& tested) { return std::string(tested.param.name); });

} // namespace

// What reaches the sensor and the parameter file from values the user did not touch: slopes word for word
// through GET, SEND and a saved file, and the set's Power while the power slider shows the live level.
#include "live_mode_fixture.h"

#include "gui/params/control_limits.h"
#include "gui/params/parameter_display.h"
#include "gui/params/parameter_transfer.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/shown_parameters.h"

#include <QAbstractSpinBox>

#include <cstdint>
#include <string>

namespace {

class ParameterValues : public LiveModeFixture {
  protected:
    static void Click(QWidget* control) { ClickAndWait(control); }
    // The 32-bit value that frame 1 carries in data words k (low half) and k + 1.
    static std::uint32_t Wide(const Bytes& request, int k) {
        return frame::WordAt(request.data(), 3 + k) |
               static_cast<std::uint32_t>(frame::WordAt(request.data(), 4 + k)) << 16;
    }
    // The last write of frame `frameIndex` the simulator took.
    Bytes LastWrite(std::uint16_t command, std::uint16_t frameIndex) const {
        Bytes last;
        for (const Bytes& f : FramesWithCommand(command))
            if (frame::WordAt(f.data(), 2) == frameIndex)
                last = f;
        return last;
    }
    // Frame 1's word in RAM only: the EEPROM differs, so that SEND to it has something to write.
    static std::string Preset(int word, std::uint32_t value) {
        return "ram:1:" + std::to_string(word) + "=" + std::to_string(value);
    }
};

// Slopes whose value / 1024 four decimals cannot hold, and the ends of the 32-bit range.
class SlopeRoundTrip : public ParameterValues, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(SlopeRoundTrip, AnUntouchedSlopeReachesSensorAndFileWordForWord) {
    const std::uint32_t slope = GetParam();
    const std::uint32_t widthSlope = ~slope; // a second awkward value, in the other field
    StartTool({"--param", Preset(11, slope & 0xFFFF), "--param", Preset(12, slope >> 16), "--param",
               Preset(13, widthSlope & 0xFFFF), "--param", Preset(14, widthSlope >> 16)});
    ASSERT_EQ(W().sensor.params().para1.umSlope, slope);
    EXPECT_EQ(tk::GetCtrlDouble(CalibrationForm().slopeInput), slope / 1024.0) << "shown exactly";
    EXPECT_EQ(tk::GetCtrlDouble(CalibrationForm().widthSlopeDisplay), widthSlope / 1024.0);

    // SEND to EEPROM, then GET it back.
    Click(MainForm().eepromButton);
    sim_->markLog();
    Click(MainForm().sendButton);
    const Bytes sent = LastWrite(frame::CMD_WRITE_EEPROM, 1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(Wide(sent, 11), slope);
    EXPECT_EQ(Wide(sent, 13), widthSlope);
    EditParameters([](params::ParameterSet& s) { s.para1.umSlope = s.para1.umSlopeWidth = 1; });
    Click(MainForm().getButton);
    EXPECT_EQ(W().sensor.params().para1.umSlope, slope);
    EXPECT_EQ(W().sensor.params().para1.umSlopeWidth, widthSlope);

    // Save to a file, load it, and SEND what was loaded to RAM.
    Click(MainForm().fileButton);
    chosenFile_ = ProgramDir() + "/slopes.ini";
    Click(MainForm().sendButton);
    const std::string file = ReadAll(chosenFile_);
    EXPECT_NE(file.find("um-Slope = " + std::to_string(static_cast<std::int32_t>(slope)) + "\r\n"),
              std::string::npos)
        << file;
    EditParameters([](params::ParameterSet& s) { s.para1.umSlope = s.para1.umSlopeWidth = 1; });
    Click(MainForm().getButton);
    EXPECT_EQ(W().sensor.params().para1.umSlope, slope);
    EXPECT_EQ(W().sensor.params().para1.umSlopeWidth, widthSlope);
    Click(MainForm().ramButton);
    sim_->markLog();
    Click(MainForm().sendButton);
    const Bytes resent = LastWrite(frame::CMD_WRITE_RAM, 1);
    ASSERT_FALSE(resent.empty());
    EXPECT_EQ(Wide(resent, 11), slope);
    EXPECT_EQ(Wide(resent, 13), widthSlope);
}

INSTANTIATE_TEST_SUITE_P(AwkwardSlopes, SlopeRoundTrip,
                         testing::Values(1023u, 1025u, 2047u, 3000000001u, 0xFFFFFFFFu));

TEST_F(ParameterValues, ATypedSlopeKeepsAllItsBinaryPlaces) {
    StartTool({}, false);
    tk::SetCtrlDimmed(CalibrationForm().slopeInput, false); // enabled for service work
    auto* field = qobject_cast<QAbstractSpinBox*>(CalibrationForm().slopeInput);
    ASSERT_NE(field, nullptr);
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"1.9990234375", 2047u}, {"0.0009765625", 1u}, {"2.5", 2560u}, {"4194303.9990234375", 0xFFFFFFFFu}};
    for (const auto& [typed, slope] : cases) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(CollectParameters(W()));
        EXPECT_EQ(W().sensor.params().para1.umSlope, slope) << typed;
    }
}

// Every field that has a control comes back from it as it was shown: one table binds both directions.
TEST_F(ParameterValues, EveryFieldComesBackFromItsControl) {
    StartTool({}, false);
    EditProfile([&](ProfileState& p) { p.firmwareVersion = 316; }); // no firmware rule rewrites a control
    EditProfile([&](ProfileState& p) { p.maxPixel = 1024; });
    params::ParameterSet shown;
    auto& p0 = shown.para0;
    auto& p1 = shown.para1;
    p0 = {640, 0, 0, 3, 10, 900, 600, 150, 120, 8, 3, 2, 1, 2, 0};
    p1.videoThdFix = 55;
    p1.videoThdAuto = 66;
    p1.rs232Mode = 2;
    p1.rs232Baudrate = 3;
    p1.filterType = 4;
    p1.analogZoomMode = 5;
    p1.integrationTime = 7;
    p1.toleranceMode = 0;
    p1.intTriggerMode = 2;
    p1.triggerPixel = 77;
    p1.digitalOutMode = 9;
    p1.umSlope = 1023;
    p1.umSlopeWidth = 0xFFFFFFFF;
    W().sensor.setParameters(shown);
    ApplyParameterSet(W());
    W().sensor.setParameters(params::ParameterSet{});
    EditParameters([&](params::ParameterSet& s) { s.para1.rs232Baudrate = 3; }); // no control: kept as it is
    EditParameters([&](params::ParameterSet& s) { s.para1.digitalOutMode = 9; });
    EditParameters([&](params::ParameterSet& s) {
        s.para1.videoThdAuto = 66;
    }); // FIXED mode: the slider edits Video-Thd-Fix only
    ASSERT_TRUE(CollectParameters(W()));
    std::uint16_t want[15], got[15];
    for (std::uint16_t frame : std::initializer_list<std::uint16_t>{0, 1}) {
        params::PackFrame(shown, frame, want);
        params::PackFrame(W().sensor.params(), frame, got);
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(got[k], want[k]) << "frame " << frame << " word " << k;
    }
}

struct PowerCase {
    const char* name;
    std::uint16_t powerMode;
    std::uint16_t firmware;
    bool liveMode; // run mode has shown the live power level on the slider
    int sliderSet; // a value put on the slider before SEND (-1: none)
    std::uint16_t sent;
};
void PrintTo(const PowerCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerSent : public ParameterValues, public testing::WithParamInterface<PowerCase> {};

// The sensor holds Power 500. While the dimmed slider shows the live level, it is a display: SEND and the
// file take Power from the set.
TEST_P(PowerSent, FromTheSetWhileTheSliderShowsTheLiveLevel) {
    const PowerCase& c = GetParam();
    StartTool({"--param", "both:0:1=" + std::to_string(c.powerMode), "--firmware-version",
               std::to_string(c.firmware)});
    ASSERT_EQ(W().sensor.params().para0.power, 500);
    if (c.liveMode)
        Run(0.3);
    if (c.sliderSet >= 0)
        ShowInControl(SignalForm().powerSlider, c.sliderSet);

    sim_->markLog();
    Click(MainForm().sendButton);
    const Bytes sent = LastWrite(frame::CMD_WRITE_RAM, 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(frame::WordAt(sent.data(), 3), c.sent);

    Click(MainForm().fileButton);
    chosenFile_ = ProgramDir() + "/power.ini";
    Click(MainForm().sendButton);
    EXPECT_NE(ReadAll(chosenFile_).find("Power = " + std::to_string(c.sent) + "\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerSent,
    testing::Values(PowerCase{"BeforeTheFirstMeasurement", 1, 315, false, 0, 500},
                    PowerCase{"AfterRunMode", 1, 315, true, -1, 500},
                    PowerCase{"AfterRunModeLevelZero", 1, 315, true, 0, 500},
                    PowerCase{"PowerModeOffTheSliderIsTheUsers", 0, 315, false, 800, 800},
                    PowerCase{"OldFirmwareTheSliderIsTheUsers", 1, 313, false, 800, 800}),
    [](const testing::TestParamInfo<PowerCase>& tested) { return std::string(tested.param.name); });

// SEND writes its two frames 0.1 s apart, the pause the sensor needs between them.
TEST_F(ParameterValues, SendPausesBetweenItsTwoFrames) {
    pauseScale_ = 1.0;
    StartTool({"--log-times"});
    sim_->markLog();
    Click(MainForm().sendButton);
    std::vector<double> writes;
    for (const SimProcess::TimedRequest& r : sim_->timedRequests())
        if (Command(r.bytes) == frame::CMD_WRITE_RAM)
            writes.push_back(r.seconds);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_GE(writes[1] - writes[0], 0.095) << "seconds between frame 0 and frame 1";
}

// Right after identification no run reply has given a live value: a control that shows one once a reply
// has come (the tolerance the sensor reports, the power it sets) shows the set's value until then, and SEND
// sends that, also once the user has made the control an input again.
TEST_F(ParameterValues, ALiveValueNoReplyHasGivenIsSentAsTheSetHoldsIt) {
    // Power-Mode 1 and Tolerance-Mode 2; Power 500, tolerances 120 and 80.
    StartTool({"--param", "both:0:1=1", "--param", "both:1:7=2", "--param", "both:0:7=120", "--param",
               "both:0:8=80", "--firmware-version", "315"});
    ASSERT_EQ(W().sensor.params().para1.toleranceMode, 2);
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().upperToleranceInput), 120);
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().lowerToleranceInput), 80);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerSlider), 500);
    Choose(SignalForm().powerModeSelector, 0); // OFF: the slider is the user's input again
    sim_->markLog();
    Click(MainForm().sendButton);
    const Bytes frame0 = LastWrite(frame::CMD_WRITE_RAM, 0);
    ASSERT_FALSE(frame0.empty());
    EXPECT_EQ(frame::WordAt(frame0.data(), 3), 500) << "Power";
    EXPECT_EQ(frame::WordAt(frame0.data(), 3 + 7), 120) << "Upper-Tolerance";
    EXPECT_EQ(frame::WordAt(frame0.data(), 3 + 8), 80) << "Lower-Tolerance";
}

// The transfer mode selector lists what the resource gives (three modes and the continuous 3-byte mode) or a
// profile's four: a mode it does not list is kept and goes back to the sensor as it was read, and one it
// lists is shown.
struct KeptModeCase {
    const char* name;
    std::uint16_t mode;
};
void PrintTo(const KeptModeCase& c, std::ostream* os) {
    *os << c.name;
}
class TransferModeKept : public ParameterValues, public testing::WithParamInterface<KeptModeCase> {};

TEST_P(TransferModeKept, ByASendWithoutEdits) {
    const KeptModeCase& c = GetParam();
    // A QZ-A7 at firmware 3.18: its profile leaves the resource's list.
    StartTool({"--family", "1", "--model-code", "20150", "--firmware-version", "318", "--firmware-text",
               "KORVA-QZ-A7-PUL2 V3.18", "--param", "ram:1:2=" + std::to_string(c.mode)});
    ASSERT_EQ(W().sensor.params().para1.rs232Mode, c.mode);
    EXPECT_EQ(tk::GetCtrlInt(RecorderForm().transferModeSelector), c.mode);
    sim_->markLog();
    Click(MainForm().sendButton);
    const Bytes frame1 = LastWrite(frame::CMD_WRITE_RAM, 1);
    ASSERT_FALSE(frame1.empty());
    EXPECT_EQ(frame::WordAt(frame1.data(), 3 + 2), c.mode) << "RS-232-Mode";
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferModeKept,
                         testing::Values(KeptModeCase{"continuous3Byte", 3}, KeptModeCase{"notListed", 4},
                                         KeptModeCase{"static", 0}),
                         [](const testing::TestParamInfo<KeptModeCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace

namespace {

// Every parameter control shows the number the window keeps for SEND, whichever path wrote it last; a
// mismatch names the control and the path.
void ExpectControlsShowTheKeptNumbers(const std::string& path) {
    for (const FieldBinding& b : ParameterBindings()) {
        QWidget* control = b.control(W());
        EXPECT_EQ(tk::GetCtrlDouble(control), ShownParameter(W(), b.field))
            << control->objectName().toStdString() << " after " << path;
    }
}

TEST_F(ParameterValues, EveryPathThatWritesAParameterControlKeepsWhatItShows) {
    // Power-Mode 1 with Tolerance-Mode 5: in run mode the slider shows the sensor's power and the tolerance
    // inputs the tolerance it reports.
    StartTool({"--param", "both:0:1=1"});
    ExpectControlsShowTheKeptNumbers("the start");
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"a tolerance mode chosen", [] { Choose(EvaluationForm().toleranceModeSelector, 5); }},
        {"run mode", [] { Run(0.3); }},
        {"the user's edits",
         [] {
             Enter(EvaluationForm().upperToleranceInput, 60000); // corrected to what the set point allows
             Enter(SignalForm().teachValueInput, 300);
             Enter(MainForm().evalEndInput, 5000); // corrected into the sensor's window
             Enter(SignalForm().videoThresholdSlider, 77);
             Choose(RecorderForm().transferModeSelector, 1); // sets the IN0 function too
         }},
        {"GET", [] { ClickAndWait(MainForm().getButton); }},
        {"a set of old firmware shown",
         [] {
             EditProfile([&](ProfileState& p) { p.firmwareVersion = 100; });
             ApplyParameterSet(W());
         }},
        {"a sensor with fewer pixels",
         [] {
             EditProfile([&](ProfileState& p) { p.maxPixel = 256; });
             ApplyParameterLimits(W());
         }},
    };
    for (const auto& [path, write] : paths) {
        write();
        ExpectControlsShowTheKeptNumbers(path);
    }
}

// SEND takes the set from what the window keeps of its controls: a control's widget changed behind the
// window's back (no edit, no showing) is not read back.
TEST_F(ParameterValues, SendDoesNotReadTheControlsBack) {
    StartTool({"--param", "both:0:1=0"}); // Power-Mode 0: the slider is the user's input
    Enter(SignalForm().powerSlider, 640);
    tk::SetCtrlInt(SignalForm().powerSlider, 123);
    sim_->markLog();
    Click(MainForm().sendButton);
    const Bytes sent = LastWrite(frame::CMD_WRITE_RAM, 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(frame::WordAt(sent.data(), 3), 640);
}

} // namespace

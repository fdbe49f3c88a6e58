// Width calibration against the simulator: activation with run mode inside the step-1 box, ACCEPT, SAVE
// with both slopes, EXIT back to the first page, the step table, and the refusals that protect the sensor's
// calibration. The simulator's object is 1600 pixels wide while it calibrates (window 1..12801).
#include "live_mode_fixture.h"

#include "gui/window/param_state.h"
#include "gui/window/procedure_state.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

#include <algorithm>

namespace {

// Switching the step-1 box on starts an operation that contains run mode and ends only with it.
// Whatever a case does during the measurement must therefore come from a timer that was set before
// the click.
class WidthCalibration : public LiveModeFixture {
  protected:
    // MaxPixel 16384 and an evaluation window of 12800 pixels: the object measures 1600.
    void StartWithObject(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--max-pixel", "16384", "--param", "both:0:5=12801"};
        args.insert(args.end(), extra.begin(), extra.end());
        StartTool(args);
        QTest::mouseClick(MainForm().calibrationPageButton, Qt::LeftButton);
        // The log starts here, so the frames sent while connecting are not counted in the cases.
        sim_->markLog();
    }
    // A click inside run mode: its operation runs once the click has returned.
    static void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
    // A click and the operation it started, to its end.
    static void ClickAndWait(QWidget* control) {
        Click(control);
        // Up to 10 s, because the operation of the step-1 box lasts as long as the run mode inside
        // it.
        EXPECT_TRUE(WaitForOperations(10.0)) << "the operation did not end";
    }
    static bool CalDimmed(QWidget* control) { return tk::IsCtrlDimmed(control); }
    static int CalInt(QWidget* control) { return tk::GetCtrlInt(control); }
    static double CalDouble(QWidget* control) { return tk::GetCtrlDouble(control); }
    static int EvalModeSelector() { return tk::GetCtrlInt(EvaluationForm().evaluationModeSelector); }

    // The state of the four controls that lead through the procedure, given as enabled flags;
    // ExpectStep turns the dimming round to compare them.
    struct Step {
        bool boxEnabled, boxOn, acceptEnabled, saveEnabled;
    };
    static void ExpectStep(const Step& s) {
        EXPECT_EQ(!CalDimmed(CalibrationForm().step1Check), s.boxEnabled);
        EXPECT_EQ(CalInt(CalibrationForm().step1Check) == 1, s.boxOn);
        EXPECT_EQ(!CalDimmed(CalibrationForm().acceptButton), s.acceptEnabled);
        EXPECT_EQ(!CalDimmed(CalibrationForm().saveButton), s.saveEnabled);
    }
    // The frames of all calibration steps share one command and differ in word 2: 1 activates, 2
    // saves and 0 exits.
    std::vector<Bytes> CalibrationFrames(std::uint16_t argument) const {
        std::vector<Bytes> out;
        for (const Bytes& f : FramesWithCommand(frame::CMD_CALIBRATION))
            if (frame::WordAt(f.data(), 2) == argument)
                out.push_back(f);
        return out;
    }
    // Switches the box on and, while run mode runs inside it, does `measuring` after `seconds`; returns
    // when run mode has ended (ACCEPT, EXIT or a time-out ends it).
    static void ActivateAndMeasure(double seconds, const std::function<void()>& measuring) {
        // The timer must be set first, because Activate returns only after run mode has ended. If
        // `measuring` does not end it, the guard in Activate does.
        QTimer::singleShot(static_cast<int>(seconds * 1000), TestScope(), measuring);
        Activate();
    }
    // The same, `measuring` as soon as run mode inside the box has sent more than `runs` further run
    // requests (looked at every 10 ms).
    void ActivateAndMeasureAfterRuns(std::size_t runs, const std::function<void()>& measuring) {
        // Run requests already in the log are added, so the count starts afresh on a second
        // activation. With 5 in the log and `runs` = 2 the target is 7, and `measuring` is called
        // from the eighth on.
        const std::size_t target = FramesWithCommand(frame::CMD_RUN).size() + runs;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Until the sensor has acknowledged the activation, run mode has not started and there
            // is nothing to measure yet.
            if (W().sensor.liveModeStopped() || FramesWithCommand(frame::CMD_RUN).size() <= target)
                return;
            // Stopped before the call, so that `measuring` runs once even if it lets further
            // events through.
            watch.stop();
            measuring();
        });
        watch.start(10);
        Activate();
    }
    // The guard ends a run mode that nothing else has ended after 10 s, so the case fails with a
    // message instead of running on. It is a local object, so no late tick can reach the flag
    // after the return.
    static void Activate() {
        bool stoppedByGuard = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stoppedByGuard = true;
            W().sensor.stopLiveMode();
        });
        guard.start(10000);
        ClickAndWait(CalibrationForm().step1Check);
        EXPECT_FALSE(stoppedByGuard) << "run mode did not end";
    }
};

TEST_F(WidthCalibration, ActivateAcceptSaveAndExitAgainstTheSimulatorsObject) {
    StartWithObject();
    ExpectStep({true, false, false, false});
    const std::uint16_t modeBefore = W().sensor.params().para0.evalMode;
    // -1 is neither a width nor a selector value, so the checks below fail if the callback never
    // ran.
    int measuredShown = -1, selectorWhileMeasuring = -1;
    std::string statusAtStart;
    bool runModeInside = false;
    ActivateAndMeasure(0.6, [&] {
        statusAtStart = Status();
        runModeInside = !W().sensor.liveModeStopped() && Dimmed(MainForm().runButton);
        measuredShown = CalInt(CalibrationForm().measuredWidthDisplay);
        selectorWhileMeasuring = EvalModeSelector();
        ExpectStep({true, true, true, false});
        // The factor is the nominal width divided by the measured one: 2000 / 1600 = 1.25.
        tk::SetCtrlInt(CalibrationForm().nominalWidthInput, 2000);
        Click(CalibrationForm().acceptButton);
    });
    EXPECT_EQ(CalibrationFrames(1).size(), 1u);
    EXPECT_TRUE(runModeInside) << "run mode runs inside the step-1 box";
    EXPECT_EQ(statusAtStart, "Line Ok!");
    EXPECT_EQ(measuredShown, 1600);
    EXPECT_EQ(selectorWhileMeasuring, 2) << "the selector shows width measurement";
    EXPECT_EQ(W().sensor.params().para0.evalMode, modeBefore) << "only the selector changes";
    EXPECT_TRUE(W().sensor.liveModeStopped()) << "ACCEPT ended run mode";
    EXPECT_DOUBLE_EQ(CalDouble(CalibrationForm().widthFactorDisplay), 1.25);
    // After ACCEPT only SAVE is left: the box and ACCEPT are dimmed until the procedure is left
    // through EXIT.
    ExpectStep({false, false, false, true});

    // The slope field is enabled by the service code; a user enters 9.99 there.
    Enter(CalibrationForm().slopeInput, 9.99);
    sim_->markLog();
    ClickAndWait(CalibrationForm().saveButton);
    const auto saves = CalibrationFrames(2);
    ASSERT_EQ(saves.size(), 1u);
    // The array has 15 entries, of which only four are given; the rest are zero by initialisation
    // and stand for words 6 + 1 to 17 of the frame. Each slope takes two words, and the second of
    // each pair is 0 for values this small.
    const std::uint16_t expectedWords[15] = {10229, 0, 1280, 0};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(frame::WordAt(saves[0].data(), 3 + i), expectedWords[i]) << "data word " << i;
    EXPECT_EQ(Status(), "New Calibration values in activated in RAM!");
    EXPECT_EQ(W().sensor.params().para1.umSlope, 10229u);
    EXPECT_EQ(W().sensor.params().para1.umSlopeWidth, 1280u);
    // 10229 / 1024 is about 9.9893 and not the 9.99 entered, so the field must have been filled
    // from the stored value.
    EXPECT_DOUBLE_EQ(CalDouble(CalibrationForm().slopeInput), 10229 / 1024.0) << "the value read back";
    EXPECT_DOUBLE_EQ(CalDouble(CalibrationForm().widthSlopeDisplay), 1.25);
    EXPECT_EQ(EvalModeSelector(), 2);
    ExpectStep({false, false, false, false});

    sim_->markLog();
    ClickAndWait(CalibrationForm().exitButton);
    EXPECT_EQ(CalibrationFrames(0).size(), 1u);
    EXPECT_EQ(Status(), "Calibration stopped successfully!");
    // The activation moved only the selector to 2; EXIT has to bring it back to the mode the
    // parameters still hold.
    EXPECT_EQ(W().sensor.params().para0.evalMode, modeBefore);
    EXPECT_EQ(EvalModeSelector(), modeBefore);
    EXPECT_DOUBLE_EQ(CalDouble(CalibrationForm().widthFactorDisplay), 0.0);
    EXPECT_DOUBLE_EQ(CalDouble(CalibrationForm().widthSlopeDisplay), 1.25)
        << "the sensor keeps the saved slopes";
    ExpectStep({true, false, false, false});
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel1));
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.calibPanel));
    EXPECT_EQ(tk::GetCtrlInt(MainForm().evaluationPageButton), 1);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().calibrationPageButton), 0);
}

// The log is not cleared between the two activations, so the counts of activation frames below add
// up to 1 and then 2.
TEST_F(WidthCalibration, BoxOnOffOnActivatesTwiceAndExitDuringRunModeStopsItFirst) {
    StartWithObject();
    ActivateAndMeasureAfterRuns(2, [&] {
        Click(CalibrationForm().step1Check); // off: ends run mode, dims ACCEPT, activates nothing
    });
    EXPECT_TRUE(CalDimmed(CalibrationForm().acceptButton));
    EXPECT_EQ(CalibrationFrames(1).size(), 1u);

    bool exitedWhileRunning = false;
    ActivateAndMeasureAfterRuns(2, [&] {
        // Read just before the click, to prove that EXIT met a running mode and had to stop it
        // itself.
        exitedWhileRunning = !W().sensor.liveModeStopped();
        Click(CalibrationForm().exitButton);
    });
    EXPECT_TRUE(exitedWhileRunning);
    EXPECT_EQ(CalibrationFrames(1).size(), 2u) << "every switching on activates anew";

    const auto frames = sim_->receivedFrames();
    // Finds the first exit frame in the whole log. Had switching the box off sent one too, the run
    // requests of the second activation would follow it and the check below would fail.
    const auto exit = std::find_if(frames.begin(), frames.end(), [](const Bytes& f) {
        return Command(f) == frame::CMD_CALIBRATION && frame::WordAt(f.data(), 2) == 0;
    });
    // Must hold before `exit + 1` is formed, which is not allowed on the end iterator.
    ASSERT_NE(exit, frames.end());
    EXPECT_TRUE(std::none_of(exit + 1, frames.end(), [](const Bytes& f) {
        return Command(f) == frame::CMD_RUN;
    })) << "no run request follows the exit";
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_FALSE(Dimmed(MainForm().runButton));
    EXPECT_EQ(Status(), "Calibration stopped successfully!");
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel1));
}

// ACCEPT with a nominal width of 0 leaves the factor at 0 and still goes on to the SAVE step. The
// refusal comes only at SAVE, which must send nothing, since a slope of 0 would otherwise reach
// the sensor.
TEST_F(WidthCalibration, SaveWithoutAValidAcceptIsRefusedAndSendsNothing) {
    StartWithObject();
    ActivateAndMeasure(0.4, [] {
        tk::SetCtrlInt(CalibrationForm().nominalWidthInput, 0); // the width was never entered
        Click(CalibrationForm().acceptButton);
    });
    EXPECT_DOUBLE_EQ(W().procedures.widthFactor, 0.0);
    sim_->markLog();
    ClickAndWait(CalibrationForm().saveButton);
    EXPECT_TRUE(FramesWithCommand(frame::CMD_CALIBRATION).empty());
    EXPECT_EQ(Status(), "No width accepted: calibration values not saved!");
    // 1024 is a slope of 1.0 in the sensor's scale.
    EXPECT_EQ(W().sensor.params().para1.umSlopeWidth, 1024u) << "the tool's width slope is untouched";
    ExpectStep({false, false, false, true});
}

TEST_F(WidthCalibration, SlopeThatDoesNotFitIsRefusedAndSendsNothing) {
    StartWithObject();
    ActivateAndMeasure(0.4, [] {
        tk::SetCtrlInt(CalibrationForm().nominalWidthInput, 2000);
        Click(CalibrationForm().acceptButton);
    });
    // A slope field that lets through a value whose x 1024 does not fit in 32 bits.
    auto* slope = qobject_cast<QDoubleSpinBox*>(CalibrationForm().slopeInput);
    ASSERT_NE(slope, nullptr);
    // The limit must be raised before the value is entered, because a QDoubleSpinBox keeps its
    // value within its maximum.
    slope->setMaximum(1e10);
    // 4194304 x 1024 is 2^22 x 2^10 = 2^32, one more than the largest unsigned 32-bit number, so
    // this is the smallest whole slope that does not fit.
    Enter(CalibrationForm().slopeInput, 4194304.0);
    sim_->markLog();
    ClickAndWait(CalibrationForm().saveButton);
    EXPECT_TRUE(FramesWithCommand(frame::CMD_CALIBRATION).empty());
    EXPECT_EQ(Status().rfind("Slope out of range", 0), 0u) << Status();
    EXPECT_EQ(W().sensor.params().para1.umSlope, 1024u);
}

// The simulator ignores the calibration command, so the activation frame goes out once and is not
// answered. The tool must return to the state before the click, with the box enabled and off, and
// must not start run mode.
TEST_F(WidthCalibration, ActivationTimeOutDimsAcceptSwitchesTheBoxOffAndStartsNoRunMode) {
    replyTimeout_ = kShortTimeout;
    StartWithObject({"--ignore-command", std::to_string(frame::CMD_CALIBRATION)});
    ClickAndWait(CalibrationForm().step1Check);
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    ExpectStep({true, false, false, false});
    EXPECT_TRUE(FramesWithCommand(frame::CMD_RUN).empty());
    EXPECT_EQ(CalibrationFrames(1).size(), 1u);
}

// EXIT restores the evaluation mode only after an activation. Without one, a mode the user has
// chosen but not yet sent must stay in the selector, and the parameters must keep the mode they
// held.
TEST_F(WidthCalibration, ExitWithoutActivationLeavesTheEvaluationModeAlone) {
    StartWithObject();
    Choose(EvaluationForm().evaluationModeSelector, 3); // chosen, not yet sent
    const std::uint16_t held = W().sensor.params().para0.evalMode;
    ClickAndWait(CalibrationForm().exitButton);
    EXPECT_EQ(Status(), "Calibration stopped successfully!");
    EXPECT_EQ(W().sensor.params().para0.evalMode, held);
    EXPECT_EQ(EvalModeSelector(), 3);
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel1));
}

TEST_F(WidthCalibration, ProcedureControlsShowTheirHelpTexts) {
    StartTool({}, false);
    struct Case {
        QWidget* control;
        const char* text;
    } const cases[] = {
        {SignalForm().teachButton,
         "TEACH-BUTTON:\nStart teach procedure at KORVA-sensor.\nThe actual pixel-position == teach value"},
        {MainForm().resetButton,
         "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the KORVA-hardware.\nNo "
         "software/hardware reset is done !"},
        {CalibrationForm().step1Check,
         "ACTIVATE WIDHT-CALIBRATION:\nStart calibration procedure for WIDTH\nmeasurement at the "
         "sensor.\nPlace reference object of known diameter\ninto the light-measureing-section."},
        {CalibrationForm().acceptButton, "Accept:\nAccept actual pixel-value of \ncalibration object"},
        {CalibrationForm().exitButton,
         "EXIT-CALIBRATION:\nExit the calibration procedure!\nThe current values are not stored!\n"},
    };
    // Quick right clicks on different controls would make a double click: help is asked by F1, which a
    // control dimmed without a sensor (RESET) answers too.
    const auto askHelp = [](const Case& c) { QTest::keyClick(c.control, Qt::Key_F1); };
    // The first F1 on a control opens its help and the second closes it, so each pass starts with
    // the box hidden. The whole text is compared, line breaks and spelling included, so a change
    // of wording has to be made here as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        askHelp(c);
        EXPECT_TRUE(tk::IsCtrlVisible(MainForm().helpBox1));
        EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox1), c.text);
        askHelp(c);
        EXPECT_FALSE(tk::IsCtrlVisible(MainForm().helpBox1));
    }
}

} // namespace

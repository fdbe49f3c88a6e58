// TEACH and RESET against the simulator: inside and outside run mode, answered and unanswered, the set
// point read back into the controls and the evaluation graph, and replies that are no answer to them.
#include "live_mode_fixture.h"

#include "core/display_math.h"
#include "gui/window/param_state.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>

#include <algorithm>
#include <string>

namespace {

using namespace std::string_literals;

// Presses TEACH and RESET in the real window while a simulated sensor answers, keeps quiet or
// sends frames of other kinds, and checks the outcome from both ends: the requests the simulator
// logged, and the status text, controls and graph. markLog comes after start-up, so that the log
// then shows what the press caused. Tests in run mode hand the click to Run as a callback. Where
// STOP has to wait for further run requests, StopOnceRunsFollow must be armed before Run. The
// derived fixtures shorten the reply timeout, so that unanswered requests end soon.
class TeachReset : public LiveModeFixture {
  protected:
    static void ShowPage(QWidget* pageButton) { QTest::mouseClick(pageButton, Qt::LeftButton); }
    static QWidget* TeachButton() { return SignalForm().teachButton; }
    static QWidget* ResetButton() { return MainForm().resetButton; }
    // RESET belongs to the analog output: it is there once an analog mode is chosen.
    static void ShowResetButton() { Choose(EvaluationForm().analogOutModeSelector, 1); }
    // Returns 0 if the cursor cannot be read. No set point can look like that, since the cursor is
    // held at 1 or above.
    static double CursorX(int cursor) {
        double x = 0.0, y = 0.0;
        tk::GetGraphCursor(MainForm().evaluationGraph, cursor, &x, &y);
        return x;
    }
    static bool Contains(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Builds a new list from the log on each call, in order of arrival. Callers keep the result in
    // a variable before taking iterators, since iterators from two calls do not belong together.
    std::vector<std::uint16_t> Commands() const {
        std::vector<std::uint16_t> out;
        for (const Bytes& f : sim_->receivedFrames())
            out.push_back(Command(f));
        return out;
    }
    // Presses STOP once more than three run requests have followed the first `command` request.
    void StopOnceRunsFollow(std::uint16_t command) {
        // TestScope owns the timer, which therefore goes with the test. The command is captured by
        // value because this function returns before the first tick.
        auto* watch = new QTimer(TestScope());
        QObject::connect(watch, &QTimer::timeout, [this, watch, command] {
            const auto commands = Commands();
            const auto at = std::find(commands.begin(), commands.end(), command);
            // Until the command has been sent, find gives the end and the count is 0, so the watch
            // simply waits for the next tick. The fourth run request after the command lets it
            // through. The stopped check covers the time before run mode starts.
            if (W().sensor.liveModeStopped() || std::count(at, commands.end(), frame::CMD_RUN) <= 3)
                return;
            // Stopped before the click, so that a later tick cannot press STOP a second time.
            watch->stop();
            QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
        });
        watch->start(10);
    }
    // The set point the simulator taught: word 6 of the frame its teach reply carries.
    std::uint16_t TaughtValue() const {
        // Three header words come before the frame, so its word 6 is word 9 of the reply. The
        // length check comes first and keeps shorter answers from being read that far.
        for (const Bytes& a : sim_->sentAnswers())
            if (a.size() == 36 && frame::WordAt(a.data(), 1) == frame::CMD_TEACH)
                return frame::WordAt(a.data(), 3 + 6);
        // The fatal ASSERT macros work only in functions returning void, so this records a failure
        // and returns 0.
        ADD_FAILURE() << "no teach reply";
        return 0;
    }
};

TEST_F(TeachReset, TeachOutsideRunModeSendsTheCollectedFrameReadsBothFramesBackAndMarksTheSetPoint) {
    lineTime_ = true;                     // each text stays up while a reply is on the way
    StartTool({"--param", "both:0:1=0"}); // Power-Mode 0: the power slider is the user's input
    ShowPage(MainForm().signalPageButton);
    Enter(SignalForm().powerSlider, 640); // an edit not yet sent
    sim_->markLog();
    // Has to exist before the click: the teach's own text is replaced by the read-back's final
    // text, and Status() shows only the last one.
    StatusSampler status;
    ClickAndWait(TeachButton());

    // The whole list is compared, so an extra request or a different order fails as well.
    const std::vector<std::uint16_t> expected = {frame::CMD_TEACH, frame::CMD_READ_RAM, frame::CMD_READ_RAM};
    EXPECT_EQ(Commands(), expected);
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frame::WordAt(frames[0].data(), 3), 640) << "the controls are collected before the teach";
    // Word 2 tells the two read-backs apart: frame 0 is asked for first, then frame 1.
    EXPECT_EQ(frame::WordAt(frames[1].data(), 2), 0);
    EXPECT_EQ(frame::WordAt(frames[2].data(), 2), 1);

    // The simulator chooses the value, so the test takes it from the reply and expects it in the
    // parameter set, the input and cursor 1.
    const std::uint16_t taught = TaughtValue();
    EXPECT_EQ(W().sensor.params().para0.teachValue, taught);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().teachValueInput), taught);
    EXPECT_EQ(CursorX(1), taught);
    ASSERT_GE(status.texts.size(), 2u);
    EXPECT_TRUE(Contains(status.texts, "New setpoint value teached!"));
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");
    EXPECT_TRUE(W().sensor.liveModeStopped());
}

TEST_F(TeachReset, TeachWhileRunModeRunsKeepsItRunningAndTheTeachInputShowsTheNewSetPoint) {
    lineTime_ = true; // the teach comes while a run reply is on the way, as on a real line
    StartTool();
    ShowPage(MainForm().signalPageButton);
    sim_->markLog();
    // Starts at -1, so a callback that never ran is not mistaken for run mode going on, which
    // reads 0.
    int stopAfterTeach = -1;
    // Run is told below not to press STOP, so this watch has to end the run. It must be armed now
    // because Run returns only when the run is over.
    StopOnceRunsFollow(frame::CMD_TEACH);
    Run(
        0.2,
        [&] {
            ClickAndWait(TeachButton());
            stopAfterTeach = static_cast<int>(W().sensor.liveModeStopped());
        },
        false);
    EXPECT_EQ(stopAfterTeach, 0);

    const auto commands = Commands();
    const auto teach = std::find(commands.begin(), commands.end(), frame::CMD_TEACH);
    ASSERT_NE(teach, commands.end());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), frame::CMD_TEACH), 1);
    // Makes sure that two entries follow the teach before teach[1] and teach[2] are read and
    // counting starts at teach + 3.
    ASSERT_GE(commands.end() - teach, 3);
    EXPECT_EQ(teach[1], frame::CMD_READ_RAM);
    EXPECT_EQ(teach[2], frame::CMD_READ_RAM);
    EXPECT_GT(std::count(teach + 3, commands.end(), frame::CMD_RUN), 3) << "run requests follow";

    // Every run reply after the teach reports the taught set point, and the displays show it.
    const std::uint16_t taught = TaughtValue();
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().teachValueInput), taught);
    EXPECT_EQ(W().sensor.params().para0.teachValue, taught);
    const auto& p0 = W().sensor.params().para0;
    // The band is worked out from the tolerances in force, which can differ below and above. With
    // a set point of 500, lower 20 and upper 30 it would run from 480 to 530.
    const display::Tolerances tol = display::EffectiveTolerances(
        p0.hardwareMode, W().sensor.params().para1.toleranceMode, W().sensor.measurement().reportedTolerance,
        p0.upperTolerance, p0.lowerTolerance);
    // Other rectangles may be on the graph, so one that matches in colour and at both edges is
    // enough.
    bool bandAroundSetPoint = false;
    for (const tk::RectItem& r : tk::GraphRectangles(MainForm().evaluationGraph))
        bandAroundSetPoint |=
            r.fillColor == display::kGreen && r.x1 == taught - tol.lower && r.x2 == taught + tol.upper;
    EXPECT_TRUE(bandAroundSetPoint) << "the evaluation graph's band lies around the new set point";
}

struct UnansweredCase {
    const char* name;
    bool inRunMode;
};
void PrintTo(const UnansweredCase& c, std::ostream* os) {
    *os << c.name;
}

class TeachUnanswered : public TeachReset, public testing::WithParamInterface<UnansweredCase> {
  protected:
    TeachUnanswered() { replyTimeout_ = kShortTimeout; }
};

TEST_P(TeachUnanswered, TimeOutStopsRunModeReadsNothingBackAndMarksTheSetPointHeldBefore) {
    // Only TEACH goes unanswered; start-up and run requests still get their replies, so the
    // timeout can be put down to the teach.
    StartTool({"--ignore-command", std::to_string(frame::CMD_TEACH)});
    ShowPage(MainForm().signalPageButton);
    sim_->markLog();
    double cursorAfter = 0.0;
    // Shared by both cases, called directly or from within Run. The cursor is read straight after
    // the teach and checked once the run is over.
    auto teach = [&] {
        // No reply brings a new set point, so the 300 entered here is the value the cursor has to
        // mark afterwards.
        Enter(SignalForm().teachValueInput, 300);
        ClickAndWait(TeachButton());
        cursorAfter = CursorX(1);
    };
    if (GetParam().inRunMode)
        Run(0.3, teach, false); // no STOP: the time-out has to end run mode
    else
        teach();
    EXPECT_EQ(Status(), "Timeout RS232-Line!");
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_FALSE(Dimmed(MainForm().runButton));
    EXPECT_TRUE(FramesWithCommand(frame::CMD_READ_RAM).empty());
    EXPECT_EQ(cursorAfter, 300.0);
    const auto commands = Commands();
    const auto teachAt = std::find(commands.begin(), commands.end(), frame::CMD_TEACH);
    // Guards the next check: adding 1 to the end iterator would be undefined.
    ASSERT_NE(teachAt, commands.end());
    EXPECT_EQ(teachAt + 1, commands.end()) << "nothing goes out after the unanswered teach";
}

INSTANTIATE_TEST_SUITE_P(Cases, TeachUnanswered,
                         testing::Values(UnansweredCase{"outside_run_mode", false},
                                         UnansweredCase{"in_run_mode", true}));

TEST_F(TeachReset, SetPointCursorStaysOnThePixelLine) {
    // Unanswered, the teach marks the set point the tool holds, whatever the input shows.
    replyTimeout_ = 0.15; // five teaches go unanswered
    StartTool({"--ignore-command", std::to_string(frame::CMD_TEACH)});
    ShowPage(MainForm().signalPageButton);
    // The upper limit in the table below is this sensor's last pixel, so the cases hold only for a
    // 1024-pixel profile.
    ASSERT_EQ(W().sensor.profile().maxPixel, 1024);
    // Values outside 1 to 1024 move to the nearer end: 0 gives 1, and 1025 gives 1024. 40000 does
    // not fit in a signed 16-bit number; read as one it would be -25536 and end up at 1 instead of
    // 1024.
    struct Case {
        int input;
        double cursor;
    } const cases[] = {{0, 1.0}, {1, 1.0}, {1024, 1024.0}, {1025, 1024.0}, {40000, 1024.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Enter(SignalForm().teachValueInput, c.input);
        ClickAndWait(TeachButton());
        EXPECT_EQ(CursorX(1), c.cursor);
    }
}

TEST_F(TeachReset, TeachWithASlopeThatDoesNotFitSendsNothingAndRunModeGoesOn) {
    StartTool();
    ShowPage(MainForm().signalPageButton);
    // A slope field that lets through a value whose x 1024 does not fit in 32 bits.
    auto* slope = qobject_cast<QDoubleSpinBox*>(CalibrationForm().slopeInput);
    ASSERT_NE(slope, nullptr);
    slope->setMaximum(1e10);
    // 4194304 x 1024 is 4294967296, which is 2 to the 32nd and one more than 32 unsigned bits can
    // hold. The maximum is raised first because a spin box cuts a value down to its maximum.
    Enter(CalibrationForm().slopeInput, 4194304.0);
    sim_->markLog();
    std::string statusAfterTeach;
    int stopAfterTeach = -1;
    Run(0.3, [&] {
        ClickAndWait(TeachButton());
        // Read inside the callback, while the refusal is still the latest text; run mode goes on
        // afterwards and may show others.
        statusAfterTeach = Status();
        stopAfterTeach = static_cast<int>(W().sensor.liveModeStopped());
    });
    EXPECT_TRUE(FramesWithCommand(frame::CMD_TEACH).empty());
    EXPECT_EQ(statusAfterTeach.rfind("Slope out of range", 0), 0u) << statusAfterTeach;
    EXPECT_EQ(stopAfterTeach, 0);
    EXPECT_NE(Status(), "Timeout RS232-Line!") << "run mode ran on until STOP";
}

struct ResetCase {
    const char* name;
    bool inRunMode;
    bool answered;
};
void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class ResetExtremes : public TeachReset, public testing::WithParamInterface<ResetCase> {
  protected:
    ResetExtremes() {
        lineTime_ = true; // the reset's own text stays up while its reply is on the way
        replyTimeout_ = kShortTimeout;
    }
};

TEST_P(ResetExtremes, ReportsTheOutcomeAndHandsRunModeItsTurnOnlyWhenItRuns) {
    const ResetCase& c = GetParam();
    std::vector<std::string> args;
    if (!c.answered)
        args = {"--ignore-command", std::to_string(frame::CMD_RESET_MAXMIN)};
    StartTool(args);
    // Done before markLog, so that nothing sent because of the mode change counts as part of the
    // reset.
    ShowResetButton();
    sim_->markLog();
    int stopAfter = -1;
    std::vector<std::string> texts;
    // The sampler lives just for the click and its wait, and its texts are copied out before it
    // goes. The current status is added last, so texts.back() is the text at the end of the reset
    // even if the sampler missed it.
    auto reset = [&] {
        StatusSampler status;
        ClickAndWait(ResetButton());
        stopAfter = static_cast<int>(W().sensor.liveModeStopped());
        texts = status.texts;
        texts.push_back(Status());
    };
    if (c.inRunMode) {
        // Only an answered reset needs a STOP. Without an answer the timeout ends run mode, and
        // Run returns by itself.
        if (c.answered)
            StopOnceRunsFollow(frame::CMD_RESET_MAXMIN);
        Run(0.3, reset, false);
    } else {
        reset();
    }
    EXPECT_EQ(FramesWithCommand(frame::CMD_RESET_MAXMIN).size(), 1u);
    if (c.answered) {
        EXPECT_EQ(Status(), "Reset of analog-output Max/Min OK!");
        // 0 means that run mode was still on after the reset. Outside run mode it had never
        // started, so the value is 1 there.
        EXPECT_EQ(stopAfter, c.inRunMode ? 0 : 1);
    } else {
        EXPECT_EQ(texts.back(), "Timeout-RS-232...");
        EXPECT_EQ(stopAfter, 1) << "a time-out ends run mode";
    }
    EXPECT_TRUE(Contains(texts, "Reset Max/Min values..."));
    if (c.inRunMode && c.answered) {
        const auto commands = Commands();
        // Counting starts at the reset, so run requests sent before it cannot make up the number.
        const auto at = std::find(commands.begin(), commands.end(), frame::CMD_RESET_MAXMIN);
        EXPECT_GT(std::count(at, commands.end(), frame::CMD_RUN), 3) << "run requests follow the reset";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetExtremes,
                         testing::Values(ResetCase{"outside_run_mode", false, true},
                                         ResetCase{"outside_run_mode_unanswered", false, false},
                                         ResetCase{"in_run_mode", true, true},
                                         ResetCase{"in_run_mode_unanswered", true, false}));

struct StrayCase {
    const char* name;
    int code; // reply code of the frames the sensor sends on its own
};
void PrintTo(const StrayCase& c, std::ostream* os) {
    *os << c.name;
}

class ResetAmongStrayFrames : public TeachReset, public testing::WithParamInterface<StrayCase> {
  protected:
    ResetAmongStrayFrames() { replyTimeout_ = kShortTimeout; }
};

TEST_P(ResetAmongStrayFrames, RunAndRecordFramesDoNotEndTheWait) {
    // RESET itself is never answered. The frames sent unasked carry the case's reply code, so one
    // wrongly taken for the answer would end the wait.
    StartTool({"--ignore-command", std::to_string(frame::CMD_RESET_MAXMIN), "--record-code",
               std::to_string(GetParam().code)});
    ShowResetButton();
    // Switched on only now, so that start-up and the choice of the analog mode are not disturbed
    // by these frames.
    ASSERT_TRUE(sim_->control("unsolicited-record-ms 40"));
    const double start = tk::Timer();
    ClickAndWait(ResetButton());
    // The wait has to last the full reply timeout; ending sooner would mean that a stray frame was
    // accepted.
    EXPECT_GT(tk::Timer() - start, replyTimeout_);
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    // Turned off again, so that no more of these frames arrive while the fixture shuts the tool
    // down.
    ASSERT_TRUE(sim_->control("unsolicited-record-ms 0"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetAmongStrayFrames,
                         testing::Values(StrayCase{"run_frames", 8}, StrayCase{"record_frames", 18}));

TEST_F(TeachReset, VideoModeDimsTeachAndResetAndGivesThemBack) {
    StartTool();
    ShowResetButton();
    bool dimmedWhileRunning = false;
    // The buttons are looked at from the callback, while video mode is on. The flag starts as
    // false, so a callback that never ran fails the test.
    Video(0.5,
          [&] { dimmedWhileRunning = Dimmed(MainForm().resetButton) && Dimmed(SignalForm().teachButton); });
    EXPECT_TRUE(dimmedWhileRunning);
    EXPECT_FALSE(Dimmed(MainForm().resetButton));
    EXPECT_FALSE(Dimmed(SignalForm().teachButton));
}

} // namespace

// Run mode against the simulator: RUN and STOP, the request-and-answer loop with its time-out, the decoded
// values in the displays, lamps, evaluation graph and roll graph, ZOOM, and what happens around the loop.
#include "live_mode_fixture.h"

#include "core/display_math.h"
#include "gui/window/param_state.h"
#include "gui/window/status.h"
#include "support/reference_link/serial_port.h"

#include <QAbstractButton>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

class RunMode : public LiveModeFixture {};

TEST_F(RunMode, RunSendsTheDummyFrameOnThePressThenShowsLineOkAndLiveValues) {
    StartTool();
    sim_->markLog();
    QTest::mousePress(MainForm().runButton, Qt::LeftButton);
    WaitForOperations();
    EXPECT_EQ(Status(), "Writing RS-232 dummy byte ok!");
    EXPECT_TRUE(sim_->waitForReceivedFrames(1));
    EXPECT_EQ(sim_->receivedFrames().size(), 1u) << "nothing but the dummy frame before the release";

    std::string statusWhileRunning;
    std::vector<int> valuesSeen;
    bool runDimmedWhileRunning = false;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { valuesSeen.push_back(Display(MainForm().measuredValueDisplay)); });
    sampler.start(50);
    QTimer::singleShot(700, TestScope(), [&] {
        statusWhileRunning = Status();
        runDimmedWhileRunning = Dimmed(MainForm().runButton) && Dimmed(MainForm().videoButton) &&
                                Dimmed(MainForm().getButton) && Dimmed(SignalForm().saveThresholdButton);
        QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
    });
    QTest::mouseRelease(MainForm().runButton, Qt::LeftButton);
    WaitForOperations();
    sampler.stop();

    EXPECT_EQ(statusWhileRunning, "Line Ok!");
    EXPECT_TRUE(runDimmedWhileRunning);
    EXPECT_FALSE(Dimmed(MainForm().runButton));
    EXPECT_TRUE(W().sensor.liveModeStopped());

    const auto frames = sim_->receivedFrames();
    ASSERT_GE(frames.size(), 6u) << "the first request goes out with the release and the rest follow";
    EXPECT_EQ(Command(frames[0]), frame::CMD_DUMMY);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(Command(frames[i]), frame::CMD_RUN) << "request " << i;
    std::sort(valuesSeen.begin(), valuesSeen.end());
    EXPECT_GE(std::unique(valuesSeen.begin(), valuesSeen.end()) - valuesSeen.begin(), 3)
        << "the measured value moves while run mode runs";

    // The displays show the last decoded answer: find it in the simulator's log by its sequence word.
    const MeasurementValues& m = W().sensor.measurement();
    const auto answers = sim_->sentAnswers();
    const auto last = std::find_if(answers.begin(), answers.end(), [&](const Bytes& a) {
        return a.size() == 36 && frame::WordAt(a.data(), 1) == 8 &&
               frame::WordAt(a.data(), 16) == m.spareWord;
    });
    ASSERT_NE(last, answers.end());
    const Bytes& a = *last;
    EXPECT_EQ(Display(MainForm().leftEdgeDisplay), frame::WordAt(a.data(), 2));
    EXPECT_EQ(Display(MainForm().rightEdgeDisplay), frame::WordAt(a.data(), 3));
    EXPECT_EQ(Display(MainForm().measuredValueDisplay), frame::WordAt(a.data(), 4));
    EXPECT_DOUBLE_EQ(tk::GetCtrlDouble(MainForm().lengthDisplay),
                     (frame::WordAt(a.data(), 5) + 65536.0 * frame::WordAt(a.data(), 6)) / 1000.0);
    EXPECT_EQ(Display(MainForm().analogMaxDisplay), frame::WordAt(a.data(), 13));
    EXPECT_EQ(Display(MainForm().analogMinDisplay), frame::WordAt(a.data(), 14));
    EXPECT_EQ(Display(MainForm().triggerPixelsDisplay), frame::WordAt(a.data(), 17));
    const display::Lamps lamps = display::OutputLamps(frame::WordAt(a.data(), 15));
    EXPECT_EQ(Display(MainForm().output1Lamp), lamps.first ? 1 : 0);
    EXPECT_EQ(Display(MainForm().output2Lamp), lamps.second ? 1 : 0);
}

struct TimeoutCase {
    const char* name;
    const char* control; // simulator setting made before RUN
    double timeout;      // the tool's reply time-out: one case keeps the tool's 1.5 s
};
void PrintTo(const TimeoutCase& c, std::ostream* os) {
    *os << c.name;
}

class RunTimeout : public RunMode, public testing::WithParamInterface<TimeoutCase> {
  protected:
    RunTimeout() { replyTimeout_ = GetParam().timeout; }
};

TEST_P(RunTimeout, SensorThatStopsAnsweringEndsRunModeAfterTheTimeOutWithTheButtonsEnabled) {
    StartTool();
    tk::SetCtrlDimmed(MainForm().resetButton, true);
    tk::SetCtrlDimmed(SignalForm().teachButton, true);
    ASSERT_TRUE(sim_->control(GetParam().control));
    sim_->markLog();
    double lastRequest = 0.0;
    const double start = tk::Timer();
    QTimer watch; // notes when the last request went out
    std::size_t seen = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double now = tk::Timer(); // before reading the log, which takes a while in a sanitizer build
        const std::size_t n = sim_->receivedFrames().size();
        if (n != seen) {
            seen = n;
            lastRequest = now;
        }
    });
    watch.start(5);
    double lastRunWritten = -1.0; // when the link handed the last run request to the port
    ASSERT_NE(W().sensor.line().openLink(), nullptr);
    QObject::connect(W().sensor.line().openLink(), &sensorlink::SensorLink::requestWritten, &watch,
                     [&](quint16 command, quint16) {
                         if (command == frame::CMD_RUN)
                             lastRunWritten = tk::Timer();
                     });
    Run(0.0, {}, false);
    const double end = tk::Timer();
    watch.stop();
    EXPECT_EQ(Status(), "Timeout RS232-Line!");
    EXPECT_TRUE(W().sensor.liveModeStopped());
    const double timeout = GetParam().timeout;
    // The lower bound from the moment the tool sent its last request: the simulator's log shows a request
    // late on a loaded machine, which would shorten the span seen.
    ASSERT_GE(lastRunWritten, 0.0) << "a run request went out";
    EXPECT_GT(end - lastRunWritten, timeout) << "no time-out before " << timeout << " s without an answer";
    EXPECT_LT(end - lastRequest, timeout + 1.5);
    EXPECT_GT(end - start, timeout);
    for (QWidget* ctrl : {MainForm().runButton, MainForm().videoButton, MainForm().resetButton})
        EXPECT_FALSE(Dimmed(ctrl)) << ctrl->objectName().toStdString();
    EXPECT_FALSE(Dimmed(MainForm().getButton));
    EXPECT_FALSE(Dimmed(SignalForm().teachButton));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunTimeout,
                         testing::Values(TimeoutCase{"silentFromTheStart", "silent 1", kReplyTimeout},
                                         TimeoutCase{"silentAfterThreeAnswers", "stop-after 3",
                                                     ToolFixture::kShortTimeout}));

// While the tool waits the whole 1.5 s for a sensor that has gone silent, the window goes on: a part asked to
// draw again is drawn, and a key (F1 on STOP) is answered with its help, long before the time-out ends run
// mode.
TEST_F(RunMode, WindowRepaintsAndAnswersTheUserWhileASilentSensorIsAwaited) {
    StartTool();
    ASSERT_TRUE(sim_->control("silent 1"));
    // Counts the status line's paints once asked for one, while run mode still waits.
    struct PaintWatch : QObject {
        bool asked = false;
        bool paintedWhileWaiting = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (asked && e->type() == QEvent::Paint && !W().sensor.liveModeStopped())
                paintedWhileWaiting = true;
            return false;
        }
    } watch;
    QWidget* const statusLine = MainForm().statusLine;
    statusLine->installEventFilter(&watch);
    bool running = false;
    bool helpShown = false;
    QTimer::singleShot(500, TestScope(), [&] {
        running = !W().sensor.liveModeStopped();
        watch.asked = true;
        statusLine->update();
        QTest::keyClick(MainForm().stopButton, Qt::Key_F1);
        helpShown = tk::IsCtrlVisible(MainForm().helpBox1);
    });
    Run(0.0, {}, false); // ends by the time-out
    statusLine->removeEventFilter(&watch);
    EXPECT_EQ(Status(), "Timeout RS232-Line!");
    EXPECT_TRUE(running) << "run mode was still waiting for the answer";
    EXPECT_TRUE(watch.paintedWhileWaiting) << "the status line was drawn again during the wait";
    EXPECT_TRUE(helpShown) << "F1 on STOP showed its help during the wait";
}

TEST_F(RunMode, EveryAnswerRedrawsTheEvaluationGraphAndFeedsTheRollGraph) {
    lineTime_ = true; // fewer than 100 samples
    StartTool();
    Run(0.6);
    const MeasurementValues& m = W().sensor.measurement();
    ASSERT_EQ(m.edgeCount, 2) << "the simulator reports two edges";
    const auto& p0 = W().sensor.params().para0;
    const display::MeasurementView v =
        display::DeriveMeasurementView(m, W().sensor.params(), W().sensor.profile());

    double x = 0, y = 0;
    ASSERT_TRUE(tk::GetGraphCursor(MainForm().evaluationGraph, 1, &x, &y));
    EXPECT_EQ(x, v.cursor);
    EXPECT_EQ(x, m.rightEdge) << "Eval-Mode 1 looks at the right edge";
    EXPECT_EQ(y, 0.75);
    ASSERT_TRUE(tk::GetGraphCursor(MainForm().evaluationGraph, 2, &x, &y));
    EXPECT_EQ(x, p0.evalBegin);
    EXPECT_EQ(y, 0.75);
    ASSERT_TRUE(tk::GetGraphCursor(MainForm().evaluationGraph, 3, &x, &y));
    EXPECT_EQ(x, p0.evalEnd);
    double lo = 0, hi = 0;
    tk::GetAxisRange(MainForm().evaluationGraph, tk::AXIS_X, &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, W().sensor.profile().maxPixel);

    // The shadow bar from edge to edge and one band: Hardware-Mode 1 puts the reported tolerance (100)
    // on both sides of the set point 512.
    const auto rects = tk::GraphRectangles(MainForm().evaluationGraph);
    ASSERT_EQ(rects.size(), 2u) << "the earlier drawing is gone";
    EXPECT_EQ(rects[0].x1, m.leftEdge);
    EXPECT_EQ(rects[0].x2, m.rightEdge);
    EXPECT_EQ(rects[0].y1, 0.25);
    EXPECT_EQ(rects[0].y2, 1.0);
    EXPECT_EQ(rects[0].fillColor, 0xFF0000u);
    EXPECT_EQ(rects[1].x1, 412);
    EXPECT_EQ(rects[1].x2, 612);
    EXPECT_EQ(rects[1].y1, 0.0);
    EXPECT_EQ(rects[1].y2, 0.35);
    EXPECT_EQ(rects[1].fillColor, 0x00FF00u);
    EXPECT_EQ(tk::GetCtrlColor(MainForm().measuredValueDisplay), v.limitColour);
    EXPECT_EQ(tk::GetCtrlColor(MainForm().lengthDisplay), v.limitColour);

    // Roll graph: six traces with their colours, exactly the 100 samples of the history, the newest last.
    EXPECT_EQ(tk::GetStripTraces(MainForm().rollGraph), 6);
    const double newest[6] = {612,
                              412,
                              512,
                              static_cast<double>(m.measValue),
                              static_cast<double>(m.measValue),
                              static_cast<double>(m.measValue)};
    for (int trace = 1; trace <= 6; ++trace) {
        const auto data = tk::StripTraceData(MainForm().rollGraph, trace);
        ASSERT_EQ(data.size(), 100u) << "trace " << trace;
        EXPECT_EQ(data.back(), newest[trace - 1]) << "trace " << trace;
        for (std::size_t i = 0; i < data.size(); ++i)
            ASSERT_EQ(data[i], W().roll.values[6 * i + static_cast<std::size_t>(trace) - 1])
                << "trace " << trace << " point " << i;
        EXPECT_EQ(tk::GetTraceColor(MainForm().rollGraph, trace), display::kRollTraceColors[trace - 1]);
    }
    EXPECT_EQ(W().roll.values[0], 0.0) << "fewer than 100 samples since start-up: zeros on the left";
    double ylo = 0, yhi = 0;
    tk::GetAxisRange(MainForm().rollGraph, tk::AXIS_Y, &ylo, &yhi);
    EXPECT_EQ(ylo, 0.0);
    EXPECT_EQ(yhi, W().sensor.profile().maxPixel) << "ZOOM off: the whole pixel range";
}

TEST_F(RunMode, RollHistoryOfTheLastRunIsStillThereWhenANewRunStarts) {
    lineTime_ = true; // fewer than 100 samples in each run
    StartTool();
    Run(0.5);
    const RollHistory first = W().roll;
    Run(0.3);
    const RollHistory& second = W().roll;
    int shift = 0;
    for (int k = 1; k < 100 && shift == 0; ++k)
        if (std::equal(second.values, second.values + 600 - 6 * k, first.values + 6 * k))
            shift = k;
    ASSERT_GT(shift, 0) << "the first run's samples move left by the new ones";
    EXPECT_NE(second.values[599], 0.0);
}

TEST_F(RunMode, ZoomChangesTheRollGraphOnlyWithTheNextSample) {
    lineTime_ = true; // samples at the line's pace
    StartTool();
    Run(0.3);
    EXPECT_TRUE(tk::IsCtrlVisible(MainForm().zoomButton));
    EXPECT_FALSE(tk::IsCtrlVisible(MainForm().rawButton));
    QTest::mouseClick(MainForm().zoomButton, Qt::LeftButton);
    ASSERT_EQ(tk::GetCtrlInt(MainForm().zoomButton), 1);
    double lo = 0, hi = 0;
    tk::GetAxisRange(MainForm().rollGraph, tk::AXIS_Y, &lo, &hi);
    EXPECT_EQ(lo, 0.0) << "idle: nothing changes";
    EXPECT_EQ(hi, W().sensor.profile().maxPixel);
    Run(0.3);
    const display::ZoomRange z =
        display::DeriveMeasurementView(W().sensor.measurement(), W().sensor.params(), W().sensor.profile())
            .zoom;
    tk::GetAxisRange(MainForm().rollGraph, tk::AXIS_Y, &lo, &hi);
    EXPECT_EQ(lo, z.bottom);
    EXPECT_EQ(hi, z.top);
    EXPECT_LT(hi - lo, W().sensor.profile().maxPixel - 1);
}

TEST_F(RunMode, ReplyThatArrivesAfterStopChangesNothingOnScreen) {
    StartTool();
    ASSERT_TRUE(sim_->control("late-ms 150")); // after the start-up
    sim_->markLog();
    std::size_t answersAtStop = 0;
    // STOP once the first answer is shown and the next request is out: its answer comes after STOP.
    RunWhen([&] { return FramesWithCommand(frame::CMD_RUN).size() >= 2; },
            [&] { answersAtStop = sim_->sentAnswers().size(); });
    QWidget* const displays[] = {MainForm().leftEdgeDisplay,      MainForm().rightEdgeDisplay,
                                 MainForm().measuredValueDisplay, MainForm().analogMaxDisplay,
                                 MainForm().analogMinDisplay,     MainForm().triggerPixelsDisplay};
    std::vector<int> before;
    for (QWidget* d : displays)
        before.push_back(Display(d));
    const double length = tk::GetCtrlDouble(MainForm().lengthDisplay);
    const RollHistory history = W().roll;
    const auto trace = tk::StripTraceData(MainForm().rollGraph, 4);
    const auto rects = tk::GraphRectangles(MainForm().evaluationGraph);

    ASSERT_TRUE(PumpUntil([&] { return sim_->sentAnswers().size() > answersAtStop; }, 2.0))
        << "the answer to the last request comes after STOP";
    Pump(0.2);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Display(displays[i]), before[i]) << "display " << displays[i]->objectName().toStdString();
    EXPECT_EQ(tk::GetCtrlDouble(MainForm().lengthDisplay), length);
    EXPECT_TRUE(std::equal(std::begin(history.values), std::end(history.values), W().roll.values));
    EXPECT_EQ(tk::StripTraceData(MainForm().rollGraph, 4), trace);
    EXPECT_EQ(tk::GraphRectangles(MainForm().evaluationGraph).size(), rects.size());
    EXPECT_EQ(serial::GetInQLen(W().sensor.portNumber()), 0);
}

TEST_F(RunMode, SensorSetPointReplacesTeachValueAndGoesOutWithTheNextRequest) {
    StartTool(); // the sensor's RAM holds Teach-Value 512
    EditParameters([&](params::ParameterSet& s) { s.para0.teachValue = 123; });
    EditParameters([&](params::ParameterSet& s) { s.para0.power = 321; });
    sim_->markLog();
    Run(0.4);
    EXPECT_EQ(W().sensor.params().para0.teachValue, 512);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().teachValueInput), 512);
    const auto runs = FramesWithCommand(frame::CMD_RUN);
    ASSERT_GE(runs.size(), 3u);
    // Data word k of a request is frame word 3 + k: Power is data word 0, Teach-Value data word 6.
    EXPECT_EQ(frame::WordAt(runs[1].data(), 3), 321) << "every further request carries PARA0";
    EXPECT_EQ(frame::WordAt(runs[1].data(), 9), 512) << "with the sensor's set point";
    EXPECT_EQ(frame::WordAt(runs.back().data(), 9), 512);
}

TEST_F(RunMode, LiveModesSwitchSendAndGetToRam) {
    for (StartButton button : {&Ui::MainPanel::runButton, &Ui::MainPanel::videoButton}) {
        SCOPED_TRACE(button == &Ui::MainPanel::runButton ? "run" : "video");
        if (!started_)
            StartTool();
        tk::SetCtrlInt(MainForm().ramButton, 0);
        tk::SetCtrlInt(MainForm().eepromButton, 0);
        tk::SetCtrlInt(MainForm().fileButton, 1);
        W().params.memoryTarget = MEMORY_FILE;
        QTimer::singleShot(300, TestScope(), [] { W().sensor.stopLiveMode(); });
        QTest::mouseClick(MainForm().*button, Qt::LeftButton);
        WaitForOperations();
        EXPECT_EQ(tk::GetCtrlInt(MainForm().ramButton), 1);
        EXPECT_EQ(tk::GetCtrlInt(MainForm().eepromButton), 0);
        EXPECT_EQ(tk::GetCtrlInt(MainForm().fileButton), 0);
        EXPECT_EQ(W().params.memoryTarget, MEMORY_RAM);
    }
}

struct StopCase {
    const char* name;
    int rs232Mode;
    int key; // 0: a mouse click; else a key pressed on the focused STOP (any key stops, as its press does)
    std::size_t dummyFrames;
    StartButton startButton = &Ui::MainPanel::runButton;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopButton : public RunMode, public testing::WithParamInterface<StopCase> {};

TEST_P(StopButton, SendsTheDummyFrameOnlyInTransferMode2AndItReachesTheSensor) {
    const StopCase& c = GetParam();
    StartTool();
    Live(
        MainForm().*c.startButton, 0.3,
        [&] {
            EditParameters([&](params::ParameterSet& s) {
                s.para1.rs232Mode = static_cast<std::uint16_t>(c.rs232Mode);
            });
            sim_->markLog();
            if (c.key != 0)
                QTest::keyClick(MainForm().stopButton, static_cast<Qt::Key>(c.key));
            else
                QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
        },
        false);
    EXPECT_TRUE(W().sensor.liveModeStopped()) << "STOP ends the live mode";
    EXPECT_FALSE(Dimmed(MainForm().runButton));
    Pump(0.2);
    EXPECT_EQ(FramesWithCommand(frame::CMD_DUMMY).size(), c.dummyFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopButton,
    testing::Values(StopCase{"clickInMode2", 2, 0, 1}, StopCase{"clickInMode0", 0, 0, 0},
                    StopCase{"clickInMode1", 1, 0, 0}, StopCase{"keyInMode2", 2, Qt::Key_Space, 1},
                    StopCase{"returnInMode2", 2, Qt::Key_Return, 1},
                    StopCase{"letterKeyInMode2", 2, Qt::Key_S, 1},
                    StopCase{"videoClickInMode2", 2, 0, 1, &Ui::MainPanel::videoButton},
                    StopCase{"videoClickInMode0", 0, 0, 0, &Ui::MainPanel::videoButton}));

TEST_F(RunMode, SendDuringRunModeKeepsItRunningAndItsAnswerIsNoMeasurement) {
    // Answers come late, so that the screen can be looked at between SEND's end and the next run answer.
    StartTool();
    ASSERT_TRUE(sim_->control("late-ms 150")); // after the start-up
    int leftAfterSend = -1;
    std::uint16_t teachAfterSend = 0;
    bool runningAfterSend = false;
    std::size_t runsAfterSend = 0;
    sim_->markLog();
    // SEND once a cycle has been measured; STOP once two run requests have followed it (or the mode ended).
    RunWhen([&] { return FramesWithCommand(frame::CMD_RUN).size() >= 2; },
            [&] {
                sim_->markLog();
                QTest::mouseClick(MainForm().sendButton, Qt::LeftButton);
                QTimer::singleShot(60, TestScope(), [&] {
                    leftAfterSend = Display(MainForm().leftEdgeDisplay);
                    teachAfterSend = W().sensor.params().para0.teachValue;
                });
                auto* watch = new QTimer(TestScope());
                QObject::connect(watch, &QTimer::timeout, [&, watch] {
                    if (!W().sensor.liveModeStopped() && FramesWithCommand(frame::CMD_RUN).size() < 2)
                        return;
                    watch->stop();
                    runningAfterSend = !W().sensor.liveModeStopped();
                    runsAfterSend = FramesWithCommand(frame::CMD_RUN).size();
                    QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
                });
                watch->start(10);
            },
            false);
    const auto frames = sim_->receivedFrames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(Command(frames[0]), frame::CMD_WRITE_RAM);
    EXPECT_EQ(Command(frames[1]), frame::CMD_WRITE_RAM);
    EXPECT_TRUE(runningAfterSend);
    EXPECT_GE(runsAfterSend, 2u) << "run requests follow the SEND";
    EXPECT_NE(leftAfterSend, W().sensor.params().para1.videoThdFix) << "PARA1 shown as a measurement";
    EXPECT_EQ(teachAfterSend, 512) << "a parameter frame's word 5 taken as the set point";
}

// STOP while the run frame of the first cycle is still awaited: when its answer comes, nothing more goes to
// the sensor after STOP's dummy frame (RS-232-Mode 2), in run mode and in video mode.
class StopWhileAwaited : public RunMode, public testing::WithParamInterface<StartButton> {};

TEST_P(StopWhileAwaited, LeavesTheDummyFrameAsTheLastRequest) {
    StartTool();
    ASSERT_TRUE(sim_->control("late-ms 200")); // after the start-up
    EditParameters([&](params::ParameterSet& s) { s.para1.rs232Mode = 2; });
    sim_->markLog();
    Live(
        MainForm().*GetParam(), 0.05,
        [&] {
            // The run request (after RUN's dummy frame) has reached the sensor; no answer yet.
            ASSERT_TRUE(sim_->waitForReceivedFrames(GetParam() == &Ui::MainPanel::runButton ? 2 : 1));
            sim_->markLog();
            QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
        },
        false);
    Pump(0.4);
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 1u) << "request after STOP's dummy frame: "
                                 << (frames.size() > 1 ? Command(frames[1]) : 0);
    EXPECT_EQ(Command(frames[0]), frame::CMD_DUMMY);
}

INSTANTIATE_TEST_SUITE_P(Modes, StopWhileAwaited,
                         testing::Values(&Ui::MainPanel::runButton, &Ui::MainPanel::videoButton),
                         [](const testing::TestParamInfo<StartButton>& tested) {
                             return std::string(tested.param == &Ui::MainPanel::runButton ? "run" : "video");
                         });

TEST_F(RunMode, RunStopRunWithinOneCycleKeepsOneRequestOutstanding) {
    StartTool();
    ASSERT_TRUE(sim_->control("late-ms 150")); // after the start-up
    // STOP lands in the middle of a cycle (right after its request) and RUN follows before that cycle's
    // answer is in; the second run goes on until it has measured. The whole log is read: the request that
    // was out when STOP came counts until its answer.
    const auto runs = [this] { return FramesWithCommand(frame::CMD_RUN).size(); };
    RunWhen([&] { return runs() >= 2; });
    RunWhen([&] { return runs() >= 4; });
    const auto count = [this](const char* prefix) {
        const auto lines = sim_->logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(PumpUntil([&] { return count("TX 00 AA 00 08") >= count("RX 00 55 00 08"); }, 2.0))
        << "every run request is answered in the end";
    int outstanding = 0;
    int most = 0;
    int requests = 0;
    for (const std::string& line : sim_->logLines()) {
        if (line.rfind("RX 00 55 00 08", 0) == 0) {
            ++requests;
            most = std::max(most, ++outstanding);
        } else if (line.rfind("TX 00 AA 00 08", 0) == 0) {
            outstanding = std::max(0, outstanding - 1);
        }
    }
    EXPECT_GE(requests, 3) << "the second run measured";
    EXPECT_EQ(most, 1) << "run requests in flight at once";
}

// STOP leaves the last request's answer on its way; wherever it lands, a start right after must not wait
// for it in vain.
struct LastAnswerCase {
    const char* name;
    const char* simSetting; // after the start-up
    int bytesInAtStop;      // STOP is handled once this many bytes of the answer are in (0: at once)
    bool arrivesAfterEnd;   // the whole answer reaches the driver after the mode ended, before RUN is pressed
};
void PrintTo(const LastAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class RunModeLastAnswer : public RunMode, public testing::WithParamInterface<LastAnswerCase> {};

// Busy (no events handled, as on a loaded machine) until the driver holds `bytes` bytes.
bool HoldUntilReceived(int bytes) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (serial::ReceivedBytes(W().sensor.portNumber()) < bytes) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_P(RunModeLastAnswer, DoesNotHoldUpTheNextRun) {
    const LastAnswerCase& c = GetParam();
    StartTool();
    ASSERT_TRUE(sim_->control(c.simSetting));
    bool arrived = false;
    sim_->markLog();
    // STOP right after the second request: its answer is on its way.
    RunWhen([&] { return FramesWithCommand(frame::CMD_RUN).size() >= 2; },
            [&] {
                QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
                arrived = c.bytesInAtStop == 0 || HoldUntilReceived(c.bytesInAtStop);
            },
            false);
    ASSERT_TRUE(arrived) << "the answer to the last request came";
    if (c.arrivesAfterEnd) {
        ASSERT_TRUE(HoldUntilReceived(static_cast<int>(frame::kFrameBytes)));
    }
    sim_->markLog();
    QElapsedTimer clock;
    clock.start();
    RunWhen([&] { return FramesWithCommand(frame::CMD_RUN).size() >= 2 || clock.elapsed() >= 500; });
    EXPECT_GE(FramesWithCommand(frame::CMD_RUN).size(), 2u) << "the next run measured at once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunModeLastAnswer,
    testing::Values(LastAnswerCase{"wholeInTheDriverAsStopIsHandled", "late-ms 200", 36, false},
                    LastAnswerCase{"partWayInAsStopIsHandled", "split-ms 100", 1, false},
                    LastAnswerCase{"inTheDriverBeforeRunIsPressedAgain", "late-ms 200", 0, true}),
    [](const testing::TestParamInfo<LastAnswerCase>& tested) { return std::string(tested.param.name); });

TEST_F(RunMode, GetAfterRunLaysOneGreyLineBeneathTheLastMeasurement) {
    StartTool();
    Run(0.3);
    const auto measured = tk::GraphRectangles(MainForm().evaluationGraph);
    ASSERT_FALSE(measured.empty()) << "shadow bar and band of the last measurement";
    for (int get = 0; get < 2; ++get)
        ClickAndWait(MainForm().getButton);
    ASSERT_EQ(Status(), "Parameter-frame received! - Line Ok!");
    const auto rects = tk::GraphRectangles(MainForm().evaluationGraph);
    ASSERT_EQ(rects.size(), measured.size() + 1) << "one grey line, however often the set is shown";
    EXPECT_EQ(rects.front().fillColor, 0xA0A0A0u) << "drawn first, beneath the others";
    for (std::size_t i = 0; i < measured.size(); ++i)
        EXPECT_EQ(rects[i + 1].fillColor, measured[i].fillColor);
}

TEST_F(RunMode, QuickTapWhoseReleaseComesWhileThePressIsHandledStillStartsRunMode) {
    StartTool();
    sim_->markLog();
    QWidget* run = MainForm().runButton;
    // A touchpad tap: the release is already there when the press's dummy frame processes events.
    QTimer::singleShot(0, TestScope(), [run] { QTest::mouseRelease(run, Qt::LeftButton); });
    QTimer::singleShot(500, TestScope(), [] { W().sensor.stopLiveMode(); });
    bool running = false;
    QTimer::singleShot(400, TestScope(), [&] { running = !W().sensor.liveModeStopped(); });
    QTest::mousePress(run, Qt::LeftButton);
    Pump(0.8);
    EXPECT_TRUE(running);
    EXPECT_GE(FramesWithCommand(frame::CMD_RUN).size(), 3u);
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(run)->isDown()) << "the button does not stay pressed";
}

} // namespace

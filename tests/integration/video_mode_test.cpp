// Video mode and the video threshold against the simulator: the block reads and their failures, the
// video loop, the refresh, the threshold slider, the mode selector and storing the AUTO threshold.
#include "live_mode_fixture.h"

#include "gui/display/video_mode.h"
#include "gui/display/video_threshold.h"
#include "gui/window/param_state.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"
#include "support/reference_link/transaction.h"

#include <qcoro/qcorotask.h>

#include <QAbstractButton>

#include <algorithm>

namespace {

// Arrays are filled with this marker before a read. An entry that still holds it was not written,
// so the cases can see both what a read stored and where it stopped.
constexpr std::uint16_t kSentinel = 0xAAAA;

// The helpers are static and reach the forms through the running window, so the parameterised
// suites below can derive from this class and use them in free lambdas as well.
class VideoMode : public LiveModeFixture {
  protected:
    // Returns a copy of what the graph holds at this moment, so a snapshot taken before an action
    // can be compared with the graph after it. Entry 0 is the profile and entry 1 the threshold
    // line; in AUTO mode a slider release adds the preview as entry 2.
    static std::vector<tk::PlotData> VideoPlots() { return tk::GraphPlots(MainForm().videoGraph); }
    // The first `count` entries of an array as the graph holds them.
    static std::vector<double> AsPlotted(const std::uint16_t* values, int count) {
        // Widened to double because the plots hold doubles. Comparing whole vectors also checks
        // the number of points drawn, not only their values.
        return std::vector<double>(values, values + count);
    }
    // Fills all kPoints entries, not just the points the sensor delivers, so that the cases can
    // look at entries beyond the last block read, such as index 256 with 256 points.
    static void Fill(std::uint16_t* values, std::uint16_t value) {
        std::fill(values, values + VideoState::kPoints, value);
    }
    // RAW as the user sets it (its click also flattens the lines, which the cases fill afterwards).
    static void SetRaw(bool raw) {
        // A click toggles the button, so it is made only when the state differs; an unconditional
        // click would turn a wanted RAW off again.
        if (MainForm().rawButton->isChecked() != raw)
            MainForm().rawButton->click();
    }
    static void ClickSaveThreshold() {
        qobject_cast<QAbstractButton*>(SignalForm().saveThresholdButton)->click();
    }
    // The threshold mode as a set shown with it leaves the page (the user's choice has effects of its own).
    static void SetThresholdMode(int mode) { ShowInControl(SignalForm().thresholdModeSelector, mode); }
    // Runs `operation` on the window's link and returns when it has ended.
    static void RunOperation(QCoro::Task<> operation) {
        // The task is moved because a QCoro task cannot be copied. The wait that follows matters
        // to callers that hand the coroutine a pointer to a local variable, as ReadTwoBlocks takes
        // one: the variable must still exist when the result is written.
        StartOperation(W(), std::move(operation));
        EXPECT_TRUE(WaitForOperations());
    }
    static sensorlink::SensorLink& Link() { return *W().sensor.line().openLink(); }
};

// 512 points are 8 blocks of 64 words, so a cycle is 9 requests: one run frame and then the block
// requests with start words 0, 64 and so on up to 448. The case lets two cycles pass and then
// checks the status texts, the frames, the stored profile, the graph and the state of the buttons
// after STOP.
TEST_F(VideoMode, With512PointsEachCycleIsARunFrameAndBlocks0To7ThenTheGraphIsRedrawn) {
    lineTime_ = false; // the late answers alone keep requests and answers apart
    StartTool({"--family", "2"});
    ASSERT_EQ(W().sensor.profile().videoPointCount, 512);
    ASSERT_TRUE(sim_->control("late-ms 40")); // every waiting text stays up long enough to be seen
    sim_->markLog();
    StatusSampler sampler;
    // Declared outside the callback that starts it, since the timer has to go on ticking after
    // that callback has returned.
    QTimer watch;
    // The state of the controls can only be seen while the mode runs, so the callback records it
    // in these flags and they are checked afterwards. They start as false, so a callback that
    // never ran fails the case too.
    bool dimmedWhileRunning = false;
    bool panelWhileRunning = false;
    Video(
        0.0,
        [&] {
            dimmedWhileRunning = Dimmed(MainForm().runButton) && Dimmed(MainForm().videoButton) &&
                                 Dimmed(MainForm().getButton) && Dimmed(SignalForm().teachButton) &&
                                 Dimmed(SignalForm().saveThresholdButton);
            panelWhileRunning =
                tk::IsCtrlVisible(MainForm().videoGraph) && tk::IsCtrlVisible(MainForm().rawButton) &&
                !tk::IsCtrlVisible(MainForm().rollGraph) && !tk::IsCtrlVisible(MainForm().spareGraph) &&
                !tk::IsCtrlVisible(MainForm().zoomButton);
            // Two whole cycles, then STOP.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // 16 block requests are two cycles of 8. The second condition keeps the 10 ms
                // ticks from clicking STOP again once the mode has been told to end.
                if (BlockStarts().size() >= 16 && !W().sensor.liveModeStopped())
                    QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
            });
            watch.start(10);
        },
        false);
    watch.stop();
    EXPECT_TRUE(dimmedWhileRunning);
    EXPECT_TRUE(panelWhileRunning);

    std::vector<std::string> waiting;
    // rfind with position 0 matches only at the start of the text, so this picks out the waiting
    // texts in the order in which they were shown.
    for (const std::string& s : sampler.texts)
        if (s.rfind("Waiting for Data[64] Block", 0) == 0)
            waiting.push_back(s);
    // At least one whole cycle of texts is needed, because the loop below reads the first eight
    // entries by index. More may be there from the second cycle.
    ASSERT_GE(waiting.size(), 8u);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(waiting[static_cast<std::size_t>(b)],
                  "Waiting for Data[64] Block " + std::to_string(b) + " ...");

    const auto frames = sim_->receivedFrames();
    // Two cycles of 9 requests. A third cycle may have begun before STOP took effect, so more
    // frames are allowed and only the first 18 are compared.
    ASSERT_GE(frames.size(), 18u);
    for (std::size_t i = 0; i < 18; ++i) {
        // For i = 0 this gives -1, for i = 1 block 0, for i = 8 block 7, and for i = 9 again -1,
        // where the second cycle begins.
        const int block = static_cast<int>(i % 9) - 1; // -1: the cycle's run frame
        const Bytes& f = frames[i];
        if (block < 0) {
            EXPECT_EQ(Command(f), frame::CMD_RUN) << "request " << i;
            continue;
        }
        // A request is 18 words of 2 bytes, high byte first: word 0 is 0x55, word 1 the command
        // 0x09, word 2 the first data word wanted. Word 3, the selector, stays 0 for the profile.
        // The start word is written with PutWord because block 7 starts at 448 = 0x01C0, which
        // needs both bytes.
        Bytes expected(36, 0);
        expected[1] = 0x55;
        expected[3] = 0x09;
        frame::PutWord(expected.data(), 2, static_cast<std::uint16_t>(64 * block));
        EXPECT_EQ(f, expected) << "request " << i << ": block " << block << " of the intensity profile";
    }

    // The profile holds the blocks as the sensor sent them; the graph shows it with the fixed line.
    const auto answers = sim_->sentAnswers();
    // 64 words make 128 bytes, so the first answer of that size is block 0 of the first cycle. It
    // is compared with the profile left by the last cycle, which works as long as the simulator
    // sends the same block 0 in each cycle.
    const auto firstBlock =
        std::find_if(answers.begin(), answers.end(), [](const Bytes& a) { return a.size() == 128; });
    ASSERT_NE(firstBlock, answers.end());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(W().video.videoProfile[i], frame::WordAt(firstBlock->data(), i)) << i;
    const auto plots = VideoPlots();
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].color, 0xFF0000u);
    EXPECT_EQ(plots[0].y, AsPlotted(W().video.videoProfile, 512));
    EXPECT_EQ(plots[0].x,
              std::vector<double>(W().video.videoPointPositions, W().video.videoPointPositions + 512));
    EXPECT_EQ(plots[1].color, 0x008000u);
    EXPECT_EQ(plots[1].y, AsPlotted(W().video.videoThresholdLine, 512));
    double lo = 0, hi = 0;
    tk::GetAxisRange(MainForm().videoGraph, tk::AXIS_Y, &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, W().sensor.profile().videoFullScale);
    tk::GetAxisRange(MainForm().videoGraph, tk::AXIS_X, &lo, &hi);
    EXPECT_EQ(hi, W().sensor.profile().maxPixel);

    for (QWidget* ctrl : {MainForm().runButton, MainForm().videoButton})
        EXPECT_FALSE(Dimmed(ctrl)) << ctrl->objectName().toStdString();
    EXPECT_FALSE(Dimmed(MainForm().getButton));
    EXPECT_FALSE(Dimmed(SignalForm().teachButton));
    // This button stays dimmed although the others are released: the end of the mode must respect
    // the threshold mode instead of enabling everything it had dimmed.
    EXPECT_TRUE(Dimmed(SignalForm().saveThresholdButton)) << "FIXED mode";
    EXPECT_EQ(CheckLine(), frame::REPLY_RUN) << "the receive handler is back";
}

// Each block is answered with 130 bytes instead of 128, so block 0 fails in each cycle. The loop
// must then go back to the run frame, without asking for blocks 1 to 3 and without drawing a
// half-read profile.
TEST_F(VideoMode, FailedBlockLeavesTheGraphAsItWasAndTheNextCycleStartsWithARunFrame) {
    lineTime_ = true; // STOP finds the cycle waiting, not between its run frame and its block request
    StartTool();
    const auto before = VideoPlots();
    ASSERT_EQ(before.size(), 2u) << "drawn once at start-up";
    ASSERT_TRUE(sim_->control("short-block 130"));
    sim_->markLog();
    // STOP while a later cycle's block is awaited: its run frame has had its block request.
    LiveWhen(MainForm().videoButton, [this] {
        // Three block requests mean that two failures are already behind. The status text adds
        // that the third request is still open, which makes the number of run frames and block
        // requests equal when STOP comes.
        return BlockStarts().size() >= 3 && StatusLineText(W()).rfind("Waiting for Data[64] Block", 0) == 0;
    });
    EXPECT_EQ(VideoPlots()[0].y, before[0].y);
    const auto starts = BlockStarts();
    // all_of is true for an empty list, so the check below would prove nothing without this one.
    ASSERT_GE(starts.size(), 2u);
    EXPECT_TRUE(std::all_of(starts.begin(), starts.end(), [](int s) { return s == 0; }))
        << "no block after the first failure";
    // One run frame for each block request. A STOP between the two would leave one run frame more,
    // which is why the condition above waits for the waiting text.
    EXPECT_EQ(FramesWithCommand(frame::CMD_RUN).size(), starts.size());
}

// One row of the block-read table: what the simulator does to its answer, which array is asked
// for, and what must be stored and reported.
struct BlockCase {
    const char* name;
    const char* control; // simulator setting, or nullptr
    std::uint16_t selector;
    int blocks; // blocks stored: each request is answered alike, so none or both of the two asked for
    const char* status;
};
// GoogleTest finds this overload through the namespace of the type and prints the name of the
// case; otherwise it would show the raw bytes of the struct. The overloads for the other case
// types serve the same end.
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so the parameter is added through
// WithParamInterface rather than TestWithParam, which would bring in that base a second time.
class VideoBlock : public VideoMode, public testing::WithParamInterface<BlockCase> {};

// RunOperation takes a task without a result, so this wrapper carries the status out through a
// pointer. The variable behind it must live until the operation has ended.
QCoro::Task<> ReadTwoBlocks(std::uint16_t selector, sensorlink::Status* status) {
    *status = co_await ReadVideoBlocks(W(), 2, selector);
}

// Two blocks are 128 entries. Both arrays hold the marker beforehand, which shows that the
// selector picks exactly one of them and that a failed block leaves no partial data behind.
TEST_P(VideoBlock, IsStoredOnlyWhenExactly128BytesCameInTime) {
    const BlockCase& c = GetParam();
    StartTool();
    if (c.control) {
        ASSERT_TRUE(sim_->control(c.control));
    }
    Fill(W().video.videoProfile, kSentinel);
    Fill(W().video.sensorThresholdCurve, kSentinel);
    sim_->markLog();
    const double start = tk::Timer();
    // Starts with a value other than Ok, so that an operation which never wrote its result cannot
    // pass for a successful read.
    auto status = sensorlink::Status::Stopped;
    RunOperation(ReadTwoBlocks(c.selector, &status));
    const double elapsed = tk::Timer() - start;
    EXPECT_EQ(status == sensorlink::Status::Ok, c.blocks == 2);
    EXPECT_EQ(Status(), c.status);

    // Block b asks for the 64 words from 64 x b on; the first failure ends the read.
    const std::size_t requests = c.blocks == 2 ? 2u : 1u;
    ASSERT_EQ(sim_->receivedFrames().size(), requests);
    for (std::size_t b = 0; b < requests; ++b) {
        Bytes expected(36, 0);
        expected[1] = 0x55;
        expected[3] = 0x09;
        // The start words are 0 and 64 here, so the low byte of word 2 is enough and its high byte
        // stays 0.
        expected[5] = static_cast<std::uint8_t>(64 * b);
        expected[7] = static_cast<std::uint8_t>(c.selector);
        EXPECT_EQ(sim_->receivedFrames()[b], expected) << "block " << b;
    }

    // Selector 0 reads the intensity profile and selector 2 the sensor's threshold curve. The
    // array that was not asked for must keep its marker in all cases.
    const std::uint16_t* target = c.selector == 0 ? W().video.videoProfile : W().video.sensorThresholdCurve;
    const std::uint16_t* other = c.selector == 0 ? W().video.sensorThresholdCurve : W().video.videoProfile;
    EXPECT_TRUE(
        std::all_of(other, other + VideoState::kPoints, [](std::uint16_t v) { return v == kSentinel; }));
    // Entries 0 to 127 belong to the two blocks, so 128 is the first one that must not be touched,
    // even by a successful read.
    EXPECT_EQ(target[128], kSentinel);
    if (c.blocks == 2) {
        const auto answers = sim_->sentAnswers();
        ASSERT_GE(answers.size(), 2u);
        for (int b = 0; b < 2; ++b) {
            // Counted from the end: with n answers, block 0 is at n - 2 and block 1 at n - 1,
            // however many answers came before them.
            const Bytes& answer = answers[answers.size() - 2 + static_cast<std::size_t>(b)];
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(target[64 * b + i], frame::WordAt(answer.data(), i)) << "block " << b << ", " << i;
        }
        // 1.5 s divides the two outcomes: a complete block must end the read at once, while the
        // short answer further down must use up the waiting time.
        EXPECT_LT(elapsed, 1.5);
    } else {
        // Covers the short answer as well: 100 bytes hold 50 whole words, yet none of them may be
        // stored.
        EXPECT_TRUE(std::all_of(target, target + VideoState::kPoints,
                                [](std::uint16_t v) { return v == kSentinel; }));
    }
    if (c.blocks == 0 && std::string(c.status).find("Timeout") == 0) {
        EXPECT_GT(elapsed, 1.5);
    }
}

// 130 bytes are one word too many. A stray frame in front of a correct block also makes the answer
// too long, so it gives the same message. 100 bytes are too few, and only the time-out can tell
// that no more will come.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoBlock,
    testing::Values(
        BlockCase{"exactly128Bytes", nullptr, 0, 2, "Data[64] block received!"},
        BlockCase{"thresholdCurve", nullptr, 2, 2, "Data[64] block received!"},
        BlockCase{"bytes130", "short-block 130", 0, 0, "More than 64 data-words !"},
        BlockCase{"strayRunFrameInFront", "stray-before-block 1", 0, 0, "More than 64 data-words !"},
        BlockCase{"only100Bytes", "short-block 100", 0, 0, "Timeout-RS-232 while reading 64 data-words!"}));

// Each of the three arrays that could be drawn gets its own marker (100, 200, 300), so the value
// found in the graph names the array it came from.
struct LineCase {
    const char* name;
    int mode;
    int raw;
    std::uint16_t expected; // the marker of the array that must be drawn
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class VideoLine : public VideoMode, public testing::WithParamInterface<LineCase> {};

// The markers are still there after many cycles, because the loop reads only the profile: it
// neither fetches the sensor's curve nor calculates the fixed line or the preview anew.
TEST_P(VideoLine, VideoLoopDrawsTheThresholdOfTheModeAndTheRawToggle) {
    const LineCase& c = GetParam();
    StartTool({"--no-line-time"}); // many cycles in the time the mode runs
    SetThresholdMode(c.mode);
    SetRaw(c.raw != 0);
    Fill(W().video.videoThresholdLine, 100);
    Fill(W().video.sensorThresholdCurve, 200);
    Fill(W().video.thresholdPreview, 300);
    // The mode has to draw at least once in this time; a graph left from before the arrays were
    // filled would not show the marker.
    Video(0.3);
    const auto plots = VideoPlots();
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[1].y, std::vector<double>(256, c.expected));
}

// RAW matters only in AUTO mode, where it replaces the sensor's curve by the preview. In FIXED
// mode both settings must draw the fixed line.
INSTANTIATE_TEST_SUITE_P(Cases, VideoLine,
                         testing::Values(LineCase{"fixedLine", 0, 0, 100},
                                         LineCase{"fixedLineEvenWithRaw", 0, 1, 100},
                                         LineCase{"autoSensorCurve", 1, 0, 200},
                                         LineCase{"autoWithRawPreview", 1, 1, 300}));

// STOP while a block is awaited: nothing waits any more, and the StatusLine says what the read left instead
// of the waiting text. Blocks are answered late, so that STOP finds the read waiting for block 0 or 2.
class StopDuringABlockRead : public VideoMode, public testing::WithParamInterface<std::size_t> {};

TEST_P(StopDuringABlockRead, LeavesNoWaitingText) {
    const std::size_t blocksIn = GetParam();
    StartTool();
    ASSERT_TRUE(sim_->control("late-ms 150"));
    sim_->markLog();
    // With 0 blocks in, STOP comes once the first request is out; with 2, once the third is out
    // and two blocks have been stored. The answer delay of 150 ms leaves time to notice the
    // request before its block arrives.
    LiveWhen(MainForm().videoButton,
             [&] { return FramesWithCommand(frame::CMD_VIDEO_BLOCK).size() > blocksIn; });
    // With two blocks in, the text of the last stored block returns. With none, the read has left
    // no text, so the line must be empty.
    EXPECT_EQ(Status(), blocksIn > 0 ? "Data[64] block received!" : "");
}

INSTANTIATE_TEST_SUITE_P(BlocksIn, StopDuringABlockRead, testing::Values(std::size_t{0}, std::size_t{2}));

// The sending starts after 0.2 s of video cycles, when run frames and block requests are using the
// same line; neither may slip in between the two write frames.
TEST_F(VideoMode, SendWritesItsTwoFramesWithNoCycleBetweenThem) {
    StartTool();
    Video(0.2, SendThenStop(), false);
    ExpectBothWriteFramesTogether();
}

// The threshold mode decides only which line is drawn. The curve is read from the sensor in both
// modes, with the selector taken from the curve switch.
TEST_F(VideoMode, RefreshReadsTheCurveTheCurveSwitchChoosesAndSendsNoRunFrame) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Both modes are run in the same session, so the tool is started on the first pass only.
        // The arrays and the log are set anew on each pass.
        if (!started_)
            StartTool();
        Choose(SignalForm().curveSwitchSelector, 2);
        SetThresholdMode(mode);
        Fill(W().video.sensorThresholdCurve, kSentinel);
        Fill(W().video.videoThresholdLine, 100);
        sim_->markLog();
        RunOperation(VideoRefresh(W()));
        // 256 points are 4 blocks of 64 words. Since this proves that there are four requests, the
        // loop below cannot pass by finding none.
        EXPECT_EQ(BlockStarts(), (std::vector<int>{0, 64, 128, 192}));
        for (const Bytes& f : FramesWithCommand(frame::CMD_VIDEO_BLOCK))
            EXPECT_EQ(frame::WordAt(f.data(), 3), 2) << "VideoDataSelector from the CurveSwitch";
        EXPECT_TRUE(FramesWithCommand(frame::CMD_RUN).empty());
        // The simulator's RAM is in FIXED mode: its curve is 1024 x Video-Thd-Fix 40 / 100.
        EXPECT_EQ(W().video.sensorThresholdCurve[0], 409);
        EXPECT_EQ(W().video.sensorThresholdCurve[255], 409);
        // The first entry after the four blocks, which a refresh for 256 points must leave alone.
        EXPECT_EQ(W().video.sensorThresholdCurve[256], kSentinel);
        const auto plots = VideoPlots();
        ASSERT_EQ(plots.size(), 2u);
        EXPECT_EQ(plots[1].y,
                  AsPlotted(mode == 0 ? W().video.videoThresholdLine : W().video.sensorThresholdCurve, 256));
        EXPECT_EQ(CheckLine(), frame::REPLY_RUN) << "the receive handler is back";
    }
}

// In FIXED mode the drag only moves the slider; the line is calculated and drawn on release. With
// a full scale of 256 and the slider at 50 that gives 256 x 50 / 100 = 128.
TEST_F(VideoMode, FixedSliderDragChangesNothingUntilTheReleaseDrawsTheLine) {
    StartTool({"--scale-word", "256"});
    ASSERT_EQ(W().sensor.profile().videoFullScale, 256);
    Fill(W().video.videoThresholdLine, 5);
    // The array now holds 5 but the graph has not been redrawn, so this snapshot still shows the
    // old line. A redraw during the drag would therefore be noticed, even one that calculated
    // nothing.
    const auto before = VideoPlots();
    sim_->markLog();
    DragThreshold(50);
    // Gives a request that was wrongly queued by the drag time to reach the simulator before its
    // log is checked.
    Pump(0.2);
    EXPECT_TRUE(sim_->receivedFrames().empty());
    EXPECT_EQ(W().video.videoThresholdLine[0], 5);
    ASSERT_EQ(VideoPlots().size(), before.size());
    EXPECT_EQ(VideoPlots()[1].y, before[1].y);
    ReleaseThreshold();
    EXPECT_EQ(W().video.videoThresholdLine[0], 128);
    EXPECT_EQ(W().video.videoThresholdLine[255], 128);
    // Only as many entries are written as the sensor has points (256), so the next one keeps the
    // 5.
    EXPECT_EQ(W().video.videoThresholdLine[256], 5);
    const auto plots = VideoPlots();
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[1].y, std::vector<double>(256, 128.0));
    EXPECT_TRUE(tk::IsCtrlVisible(MainForm().videoGraph));
    EXPECT_FALSE(tk::IsCtrlVisible(MainForm().rollGraph));
    EXPECT_FALSE(tk::IsCtrlVisible(MainForm().spareGraph));
}

// The FIXED line stays inside the video graph over the slider's whole range, while the slider keeps the
// value the sensor gets.
TEST_F(VideoMode, FixedLineStaysInsideTheGraphOverTheSlidersRange) {
    StartTool();
    for (int t : {10, 100, 503, 950}) {
        SCOPED_TRACE(t);
        DragAndReleaseThreshold(t);
        const auto plots = VideoPlots();
        ASSERT_EQ(plots.size(), 2u);
        ASSERT_FALSE(plots[1].y.empty());
        const double y = plots[1].y[0];
        EXPECT_EQ(y, W().sensor.profile().videoFullScale * t / 100);
        double lo = 0, hi = 0;
        tk::GetAxisRange(MainForm().videoGraph, tk::AXIS_Y, &lo, &hi);
        EXPECT_GT(y, lo);
        EXPECT_LT(y, hi);
        EXPECT_EQ(tk::GetCtrlInt(SignalForm().videoThresholdSlider), t);
    }
}

// In AUTO mode the first drag step reads the profile, and the release multiplies it by the
// slider's percentage to get the preview. The read must be over before the release here; the case
// of an earlier release has its own test below.
TEST_F(VideoMode, AutoSliderReadsTheProfileWhileDraggedAndDrawsThePreviewOnRelease) {
    StartTool();
    SetThresholdMode(1);
    Fill(W().video.videoProfile, kSentinel);
    sim_->markLog();
    DragThreshold(50);
    ASSERT_TRUE(WaitForOperations());
    EXPECT_EQ(BlockStarts(), (std::vector<int>{0, 64, 128, 192}));
    EXPECT_NE(W().video.videoProfile[0], kSentinel);
    EXPECT_TRUE(W().sensor.liveModeStopped());
    // An odd value planted after the read: 301 x 50 / 100 is 150.5 and must be cut to 150. It also
    // shows that the release works on the profile in memory and does not fetch it again.
    W().video.videoProfile[5] = 301;
    ReleaseThreshold();
    EXPECT_EQ(W().video.thresholdPreview[5], 150);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(W().video.thresholdPreview[i], W().video.videoProfile[i] * 50 / 100) << i;
    const auto plots = VideoPlots();
    ASSERT_EQ(plots.size(), 3u) << "profile, the sensor's curve and the preview";
    EXPECT_EQ(plots[1].y, AsPlotted(W().video.sensorThresholdCurve, 256));
    EXPECT_EQ(plots[2].y, AsPlotted(W().video.thresholdPreview, 256));
    EXPECT_EQ(plots[2].color, 0x008000u);
    EXPECT_LT(plots[2].lineWidth, plots[1].lineWidth) << "the preview is the thin line";
}

// A second read on the same line would disturb the one that is waiting. The later slider step must
// therefore be absorbed by the read that is already running.
TEST_F(VideoMode, DragStepThatComesWhileTheBlocksAreReadStartsNoSecondRead) {
    StartTool();
    SetThresholdMode(1);
    sim_->markLog();
    // The next step of the drag arrives while the first block is awaited.
    QTimer::singleShot(0, TestScope(), [] { ThresholdSlider()->setValue(80); });
    DragThreshold(50);
    ReleaseThreshold();
    ASSERT_TRUE(WaitForOperations());
    // Four requests for two slider steps; a second read would show the same start words once more.
    EXPECT_EQ(BlockStarts(), (std::vector<int>{0, 64, 128, 192}));
    EXPECT_EQ(Status(), "Data[64] block received!") << "no block read flushed away under another";
}

// The release comes before the new profile is complete. Calculating the preview at once would use
// old data, so it has to be drawn after the read has ended.
TEST_F(VideoMode, AutoSliderReleasedWhileTheProfileIsReadDrawsThePreviewOfTheNewProfile) {
    StartTool();
    SetThresholdMode(1);
    Fill(W().video.videoProfile, kSentinel);
    DragAndReleaseThreshold(50);
    ASSERT_TRUE(WaitForOperations());
    // Needed because the loop below would also hold for the old contents: a preview made from the
    // marker, 43690 x 50 / 100 = 21845, fits its formula just as well.
    ASSERT_NE(W().video.videoProfile[0], kSentinel);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(W().video.thresholdPreview[i], W().video.videoProfile[i] * 50 / 100) << i;
    const auto plots = VideoPlots();
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].y, AsPlotted(W().video.videoProfile, 256));
    EXPECT_EQ(plots[2].y, AsPlotted(W().video.thresholdPreview, 256));
}

// The slider reads 4 blocks whatever the number of points. Entry 255 is the last one refreshed;
// 256 and 511, the two ends of the second half, keep the marker.
TEST_F(VideoMode, AutoSliderDragWith512PointsRefreshesOnlyTheFirst256) {
    StartTool({"--family", "2"});
    ASSERT_EQ(W().sensor.profile().videoPointCount, 512);
    SetThresholdMode(1);
    Fill(W().video.videoProfile, kSentinel);
    sim_->markLog();
    DragAndReleaseThreshold(55);
    ASSERT_TRUE(WaitForOperations());
    EXPECT_EQ(BlockStarts(), (std::vector<int>{0, 64, 128, 192}));
    EXPECT_NE(W().video.videoProfile[255], kSentinel);
    EXPECT_EQ(W().video.videoProfile[256], kSentinel);
    EXPECT_EQ(W().video.videoProfile[511], kSentinel);
}

TEST_F(VideoMode, DraggingTheAutoThresholdDuringRunModeEndsRunMode) {
    StartTool();
    SetThresholdMode(1);
    std::size_t runsAtDrag = 0;
    RunWhen([&] { return FramesWithCommand(frame::CMD_RUN).size() > 2; },
            [&] {
                // Counted before markLog, since afterwards the log shows only what follows the
                // drag. The number proves that run mode was really at work when the slider moved.
                runsAtDrag = FramesWithCommand(frame::CMD_RUN).size();
                sim_->markLog();
                DragThreshold(60);
            },
            false);
    ReleaseThreshold();
    EXPECT_GT(runsAtDrag, 2u);
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_FALSE(Dimmed(MainForm().runButton));
    EXPECT_NE(Status(), "Timeout RS232-Line!") << "ended by the slider, not by a time-out";
    const auto starts = BlockStarts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0], 0);
    // A run request that was still queued when the mode ended would arrive in this time and show
    // up in the check below.
    Pump(0.2);
    EXPECT_TRUE(FramesWithCommand(frame::CMD_RUN).empty()) << "no run request after the drag";
}

// An accepted save takes over the preview as the sensor's curve and stores the new threshold in
// the parameters. After a refusal neither may have happened, so both are compared with copies
// taken before the click.
TEST_F(VideoMode, DecliningTheSaveConfirmationSendsNothingAndChangesNothing) {
    StartTool();
    Choose(SignalForm().thresholdModeSelector, 1);
    ASSERT_FALSE(Dimmed(SignalForm().saveThresholdButton));
    // Differs from the curve in memory, so that a preview copied over too early would be seen in
    // the comparison.
    Fill(W().video.thresholdPreview, 123);
    const VideoState before = W().video;
    const auto autoBefore = W().sensor.params().para1.videoThdAuto;
    popupAnswer_ = 0;
    // Popups shown earlier are dropped, so that exactly one, the confirmation, can be expected.
    W().popups.clearShown();
    sim_->markLog();
    ClickSaveThreshold();
    ASSERT_EQ(W().popups.shown().size(), 1u);
    EXPECT_EQ(W().popups.shown()[0].kind, tk::POPUP_CONFIRM);
    EXPECT_EQ(W().popups.shown()[0].title, "ATTENTION!");
    EXPECT_EQ(W().popups.shown()[0].text, "Laser-Light measureing section must be uncovered!");
    Pump(0.3);
    EXPECT_TRUE(sim_->receivedFrames().empty());
    EXPECT_TRUE(std::equal(std::begin(before.sensorThresholdCurve), std::end(before.sensorThresholdCurve),
                           W().video.sensorThresholdCurve));
    EXPECT_TRUE(
        std::equal(std::begin(before.videoProfile), std::end(before.videoProfile), W().video.videoProfile));
    EXPECT_EQ(W().sensor.params().para1.videoThdAuto, autoBefore);
    EXPECT_TRUE(tk::IsCtrlVisible(MainForm().videoGraph));
}

// Five frames in a fixed order: the save and then the four block requests of the refresh. The save
// must come first, because the refresh is there to show the curve the sensor holds after it.
TEST_F(VideoMode, AcceptedSaveSendsThresholdAndCurveSwitchThenReadsTheCurveAgain) {
    StartTool();
    Choose(SignalForm().thresholdModeSelector, 1);
    Choose(SignalForm().curveSwitchSelector, 2);
    // Shown without the effects of a drag, so no block read of the slider's own mixes with the
    // frames counted below.
    ShowInControl(SignalForm().videoThresholdSlider, 65);
    Fill(W().video.thresholdPreview, 123);
    sim_->markLog();
    ClickSaveThreshold();
    ASSERT_TRUE(WaitForOperations());
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 5u);
    // Word 1 is the command 0x0D, word 2 the threshold in percent and word 3 the curve switch; all
    // other words are 0.
    Bytes save(36, 0);
    save[1] = 0x55;
    save[3] = 0x0D;
    save[5] = 65;
    save[7] = 2;
    EXPECT_EQ(frames[0], save);
    EXPECT_EQ(BlockStarts(), (std::vector<int>{0, 64, 128, 192}));
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frame::WordAt(frames[i].data(), 3), 2) << "the refresh reads the curve the switch chose";
    EXPECT_EQ(W().sensor.params().para1.videoThdAuto, 65);
    // The preview (123) is first copied into the whole curve, and the refresh then overwrites
    // entries 0 to 255 with the sensor's 409. Entry 256 shows the copy, entry 0 the read that came
    // after it.
    EXPECT_EQ(W().video.sensorThresholdCurve[0], 409) << "read back from the sensor";
    EXPECT_EQ(W().video.sensorThresholdCurve[256], 123) << "the saved preview beyond the blocks read";
}

struct SaveCase {
    const char* name;
    const char* control;
    const char* status;
};
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveAuto : public VideoMode, public testing::WithParamInterface<SaveCase> {
  protected:
    // Set in the constructor so that it is in place before StartTool runs; the case without an
    // answer then ends soon.
    SaveAuto() { replyTimeout_ = kShortTimeout; }
};

// Calls the operation directly, without button, confirmation or refresh, so exactly one frame is
// expected. That holds for the time-out too: an unanswered save is not sent again.
TEST_P(SaveAuto, ReportsTheAcknowledgementOrTheTimeOut) {
    StartTool();
    if (GetParam().control) {
        ASSERT_TRUE(sim_->control(GetParam().control));
    }
    sim_->markLog();
    RunOperation(SaveAutoThreshold(W(), 77, 2));
    EXPECT_EQ(Status(), GetParam().status);
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frame::WordAt(frames[0].data(), 1), 0x0D);
    EXPECT_EQ(frame::WordAt(frames[0].data(), 2), 77);
    EXPECT_EQ(frame::WordAt(frames[0].data(), 3), 2);
    // A frame has 18 words; words 4 to 17 carry nothing in this command and must be 0.
    for (int w = 4; w < 18; ++w)
        EXPECT_EQ(frame::WordAt(frames[0].data(), w), 0) << "word " << w;
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAuto,
                         testing::Values(SaveCase{"acknowledged", nullptr,
                                                  "Auto video-threshold saved in EEPROM!"},
                                         SaveCase{"noAnswer", "silent 1", "Timeout-RS-232..."}));

// One row of the mode-selector table: the mode chosen, the state of RAW and the firmware, followed
// by the dimming, slider value and line that must result.
struct ModeCase {
    const char* name;
    int mode;
    int raw;
    const char* firmware;
    bool saveDimmed;
    bool curveSwitchDimmed;
    std::uint16_t slider;
    std::uint16_t line; // the marker of the array that must be drawn (409: the fixed line of 1024 x 40 %)
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class ThresholdMode : public VideoMode, public testing::WithParamInterface<ModeCase> {};

TEST_P(ThresholdMode, SelectorSetsDimmingSliderAndLine) {
    const ModeCase& c = GetParam();
    StartTool({"--firmware-version", c.firmware});
    // The controls are first put into the opposite state, so the selector really changes and the
    // checks cannot pass on what was there before. For mode 0, AUTO is shown and the save button
    // is enabled.
    SetThresholdMode(1 - c.mode);
    tk::SetCtrlDimmed(SignalForm().saveThresholdButton, !c.saveDimmed);
    // In the AUTO cases the curve switch starts dimmed. Firmware 315 must enable it, while with
    // 310 it must stay as it was.
    tk::SetCtrlDimmed(SignalForm().curveSwitchSelector, c.mode == 1);
    SetRaw(c.raw != 0);
    Fill(W().video.sensorThresholdCurve, 200);
    Fill(W().video.thresholdPreview, 300);
    // In FIXED mode this marker has to disappear, because choosing the mode calculates the line
    // anew from the slider: 1024 x 40 / 100 = 409. In AUTO mode the markers of the other two
    // arrays must survive and be drawn.
    Fill(W().video.videoThresholdLine, 100);
    Choose(SignalForm().thresholdModeSelector, c.mode);
    EXPECT_EQ(Dimmed(SignalForm().saveThresholdButton), c.saveDimmed);
    EXPECT_EQ(Dimmed(SignalForm().curveSwitchSelector), c.curveSwitchDimmed);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().videoThresholdSlider), c.slider);
    const auto plots = VideoPlots();
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[1].y, std::vector<double>(256, c.line));
}

// The slider shows the stored threshold of the chosen mode: 40 for FIXED and 70 for AUTO.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdMode,
    testing::Values(ModeCase{"fixed", 0, 0, "315", true, true, 40, 409},
                    ModeCase{"autoShowsTheSensorCurve", 1, 0, "315", false, false, 70, 200},
                    ModeCase{"autoWithRawShowsThePreview", 1, 1, "315", false, false, 70, 300},
                    ModeCase{"autoOnFirmware310LeavesTheCurveSwitch", 1, 0, "310", false, true, 70, 200}));

} // namespace

// SEND while run mode runs: both frames go to the sensor's RAM in the middle of the run, and run mode
// carries on afterwards.
#include "live_mode_fixture.h"

#include "gui/window/param_state.h"

namespace {

class SendDuringRun : public LiveModeFixture {};

TEST_F(SendDuringRun, BothFramesAreSentAndRunModeGoesOn) {
    StartTool();
    sim_->markLog();
    int stopAfterSend = -1;
    // STOP comes later, so that run mode gets back to work after SEND.
    QTimer::singleShot(800, TestScope(), [] { QTest::mouseClick(MainForm().stopButton, Qt::LeftButton); });
    Run(
        0.3,
        [&] {
            ClickAndWait(MainForm().sendButton);
            stopAfterSend = static_cast<int>(W().sensor.liveModeStopped());
        },
        false);
    EXPECT_EQ(stopAfterSend, 0);
    const auto frames = sim_->receivedFrames();
    std::size_t lastWrite = 0, writes = 0, runsAfter = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (Command(frames[i]) == frame::CMD_WRITE_RAM) {
            lastWrite = i;
            ++writes;
        }
    for (std::size_t i = lastWrite + 1; i < frames.size(); ++i)
        runsAfter += Command(frames[i]) == frame::CMD_RUN;
    EXPECT_EQ(writes, 2u);
    EXPECT_GT(runsAfter, 3u) << "run requests follow the two writes";
    EXPECT_EQ(W().params.memoryTarget, MEMORY_RAM);
}

} // namespace

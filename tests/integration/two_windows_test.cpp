// Two windows in one process, each on a simulator of its own: every state of a window lives in its own
// object, so both identify their sensors and run at the same time, and STOP in one leaves the other running.
#include "core/frame_codec.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/status.h"
#include "gui/window/user_paths.h"
#include "gui/window/window.h"
#include "support/sim_process.h"
#include "support/tool_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// One window with its sensor and its own program folder.
struct WindowOnSim {
    // The simulator is constructed first, so its link path is known when the settings file maps
    // COM1 to it. Both files must lie in the folder before start() initialises the application.
    // The marker makes the program portable, which keeps its settings in this temporary folder
    // instead of the user's; its presence counts, so it stays empty.
    explicit WindowOnSim(const std::vector<std::string>& simArgs) : sim(simArgs) {
        window.shell.programDir = dir.path().toStdString();
        std::ofstream(window.shell.programDir + "/" + kPortableMarker) << "";
        std::ofstream(window.shell.programDir + "/QZ-Vador.ini", std::ios::binary)
            << "[PORTS]\r\nCOM1 = " << sim.linkPath() << "\r\n";
        // Each window's popups are its own: these are answered, none opens.
        window.popups.setResponder([](const tk::PopupRequest&, std::string*) { return 1; });
    }
    // Takes one window through the startup steps in order. True means only that the simulator was
    // up and the connection was begun: the caller still has to pump events until operationsRunning
    // is 0 before it reads what was identified.
    bool start() {
        if (!sim.started())
            return false;
        LoadPanels(window);
        InitApplication(window);
        // Set before the connection starts, so that identification already runs with the shortened
        // pauses.
        window.sensor.setPauseScale(0.1);
        PlaceAndShowPanels(window);
        ConnectSensorAtStartup(window);
        return true;
    }
    // Takes a pointer to member, so the same click can be aimed at either window's form.
    QWidget* button(QPushButton* Ui::MainPanel::*control) { return MainForm(window).*control; }
    // Counts the run requests that reached the simulator, picked out by their command word. The
    // tests thus judge by the traffic on the line and not by what the window says of itself.
    std::size_t runFrames() const {
        return sim.countReceivedFrames(
            [](const SimProcess::Bytes& f) { return frame::WordAt(f.data(), 1) == frame::CMD_RUN; });
    }

    // The order matters: members are destroyed in reverse, so the window goes first, while its
    // folder and its simulator still exist.
    SimProcess sim;
    QTemporaryDir dir;
    Window window;
};

class TwoWindows : public ToolFixture {
  protected:
    // Ends live mode and running operations in both windows, then shuts each down, and only then
    // destroys them. Both windows share one event loop, so a single wait serves the two.
    void TearDown() override {
        for (WindowOnSim* side : {a_.get(), b_.get()}) {
            if (!side)
                continue;
            side->window.sensor.stopLiveMode();
            QTest::mouseClick(side->button(&Ui::MainPanel::stopButton), Qt::LeftButton);
        }
        // The result is not checked: after five seconds the shutdown goes ahead even if an
        // operation is still running.
        PumpUntil([this] { return a_->window.operationsRunning == 0 && b_->window.operationsRunning == 0; },
                  5.0);
        for (WindowOnSim* side : {a_.get(), b_.get()})
            ShutdownApplication(side->window);
        a_.reset();
        b_.reset();
    }

    // Held by pointer so that each test picks its simulator arguments and TearDown decides when
    // the windows die.
    std::unique_ptr<WindowOnSim> a_, b_;
};

TEST_F(TwoWindows, EachIdentifiesAndRunsItsOwnSensorAndStopEndsOnlyItsOwn) {
    // The two sensors differ in teach value (700 and 900) and firmware (315 by default and 312).
    // If the windows shared any of this state, one of the expectations below would read the
    // other's number.
    a_ = std::make_unique<WindowOnSim>(std::vector<std::string>{"--param", "ram:0:6=700"});
    b_ = std::make_unique<WindowOnSim>(
        std::vector<std::string>{"--param", "ram:0:6=900", "--firmware-version", "312"});
    ASSERT_TRUE(a_->start() && b_->start()) << a_->sim.error() << b_->sim.error();
    Window& a = a_->window;
    Window& b = b_->window;
    ASSERT_TRUE(PumpUntil([&] { return a.operationsRunning == 0 && b.operationsRunning == 0; }, 10.0))
        << "both identifications end";
    EXPECT_EQ(StatusLineText(a), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(StatusLineText(b), StatusLineText(a)) << "the firmware text names no version of its own";
    EXPECT_EQ(a.sensor.params().para0.teachValue, 700);
    EXPECT_EQ(b.sensor.params().para0.teachValue, 900);
    EXPECT_EQ(a.sensor.profile().firmwareVersion, 315);
    EXPECT_EQ(b.sensor.profile().firmwareVersion, 312);

    // Both are started before any waiting, so the ten requests expected of each come from runs
    // that overlap.
    for (WindowOnSim* side : {a_.get(), b_.get()})
        QTest::mouseClick(side->button(&Ui::MainPanel::runButton), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return a_->runFrames() >= 10 && b_->runFrames() >= 10; }, 10.0))
        << "both run at once: " << a_->runFrames() << " and " << b_->runFrames() << " run requests";
    EXPECT_FALSE(a.sensor.liveModeStopped());
    EXPECT_FALSE(b.sensor.liveModeStopped());

    QTest::mouseClick(a_->button(&Ui::MainPanel::stopButton), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return a.operationsRunning == 0; }, 5.0))
        << "STOP ends the first window's run";
    // The counts are taken only once the first window has no operation left; a request still under
    // way would otherwise look like a run that goes on.
    const std::size_t aStopped = a_->runFrames();
    const std::size_t bBefore = b_->runFrames();
    // Ten more requests from the second window also give the first one time to send a stray one.
    // With counts of 14 and 12, the wait lasts until the second reaches 22, and the first must
    // still be at 14.
    ASSERT_TRUE(PumpUntil([&] { return b_->runFrames() >= bBefore + 10; }, 10.0)) << "the second runs on";
    EXPECT_EQ(a_->runFrames(), aStopped) << "no request of the stopped window";
    EXPECT_TRUE(a.sensor.liveModeStopped());
    EXPECT_FALSE(b.sensor.liveModeStopped());
    // RUN is available again where the run ended and stays dimmed where it goes on.
    EXPECT_FALSE(tk::IsCtrlDimmed(MainForm(a).runButton));
    EXPECT_TRUE(tk::IsCtrlDimmed(MainForm(b).runButton));
}

// A window's popups and the user's actions on it are its own: the warning about one sensor's firmware is
// shown by its window alone, and a click in the other window is no action of the first.
TEST_F(TwoWindows, EachWindowShowsItsOwnPopupsAndCountsItsOwnActions) {
    a_ = std::make_unique<WindowOnSim>(std::vector<std::string>{});
    // Only this simulator reports firmware 300, so only its window has cause to warn. The
    // responder answers the popup at once, and shown() keeps it for the checks.
    b_ = std::make_unique<WindowOnSim>(std::vector<std::string>{"--firmware-version", "300"});
    ASSERT_TRUE(a_->start() && b_->start()) << a_->sim.error() << b_->sim.error();
    Window& a = a_->window;
    Window& b = b_->window;
    ASSERT_TRUE(PumpUntil([&] { return a.operationsRunning == 0 && b.operationsRunning == 0; }, 10.0));
    EXPECT_TRUE(a.popups.shown().empty());
    ASSERT_EQ(b.popups.shown().size(), 1u) << "the firmware too old for the tool";
    EXPECT_EQ(b.popups.shown()[0].title, "Attention !!!");
    // Counted after startup has settled, so the click below is the only thing that can raise
    // either number. The check asks for an increase, not for exactly one more.
    const unsigned actionsOfA = a.userActions.count();
    const unsigned actionsOfB = b.userActions.count();
    QTest::mouseClick(MainForm(b).signalPageButton, Qt::LeftButton);
    EXPECT_EQ(a.userActions.count(), actionsOfA);
    EXPECT_GT(b.userActions.count(), actionsOfB);
}

} // namespace

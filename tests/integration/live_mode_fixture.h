// The tool against the simulator with the helpers the live-mode tests share: pressing RUN or VIDEO and
// acting while the mode runs, the requests the simulator took, the user's hand on sliders and selectors.
#pragma once
#include "support/tool_fixture.h"

#include "core/frame_codec.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"
#include "link/sensor_link.h"
#include "support/reference_link/link_state.h"

#include <QComboBox>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// RUN or VIDEO of the main panel, for tables of cases made before any window.
using StartButton = QPushButton* Ui::MainPanel::*;

class LiveModeFixture : public ToolFixture {
  protected:
    // Live modes run at the line's pace, as on a real line: answers never arrive back to back, and an
    // operation started during a cycle finds its reply on the way. Tests that want cycles at memory speed
    // start the simulator with --no-line-time.
    LiveModeFixture() { lineTime_ = true; }

    using Bytes = std::vector<std::uint8_t>;

    static bool Dimmed(QWidget* control) { return tk::IsCtrlDimmed(control); }
    static int Display(QWidget* control) { return tk::GetCtrlInt(control); }
    static std::uint16_t Command(const Bytes& request) { return frame::WordAt(request.data(), 1); }

    // Clicks the start button (RUN or VIDEO) and returns when the live mode has ended. `whileRunning` runs
    // inside the mode after `seconds`; then STOP is clicked unless `pressStop` is false. A mode that does
    // not end within 10 s is stopped and reported.
    static void Live(QWidget* startButton, double seconds, const std::function<void()>& whileRunning = {},
                     bool pressStop = true) {
        bool stoppedByGuard = false;
        QTimer::singleShot(static_cast<int>(seconds * 1000), TestScope(), [whileRunning, pressStop] {
            if (whileRunning)
                whileRunning();
            if (pressStop && !W().sensor.liveModeStopped())
                QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stoppedByGuard = true;
            W().sensor.stopLiveMode();
            if (auto* link = W().sensor.line().openLink())
                StartOperation(W(), StopWithoutFrame(link));
        });
        guard.start(10000);
        // The mode runs as an operation of the window: the click returns at once and the test waits for it.
        QTest::mouseClick(startButton, Qt::LeftButton);
        if (!WaitForOperations(15.0))
            ADD_FAILURE() << "the live mode did not end even when stopped";
        EXPECT_FALSE(stoppedByGuard) << "the live mode did not end";
    }
    static QCoro::Task<> StopWithoutFrame(sensorlink::SensorLink* link) {
        co_await link->stop(sensorlink::StopSends::Nothing);
    }
    // Like Live, but `whileRunning` and STOP come as soon as `ready` holds (looked at every 10 ms).
    static void LiveWhen(QWidget* startButton, const std::function<bool()>& ready,
                         const std::function<void()>& whileRunning = {}, bool pressStop = true) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (W().sensor.liveModeStopped() || !ready())
                return;
            watch.stop();
            if (whileRunning)
                whileRunning();
            if (pressStop && !W().sensor.liveModeStopped())
                QTest::mouseClick(MainForm().stopButton, Qt::LeftButton);
        });
        Live(
            startButton, 0.0, [&] { watch.start(10); }, false);
    }
    static void RunWhen(const std::function<bool()>& ready, const std::function<void()>& whileRunning = {},
                        bool pressStop = true) {
        LiveWhen(MainForm().runButton, ready, whileRunning, pressStop);
    }
    static void Run(double seconds, const std::function<void()>& whileRunning = {}, bool pressStop = true) {
        Live(MainForm().runButton, seconds, whileRunning, pressStop);
    }
    static void Video(double seconds, const std::function<void()>& whileRunning = {}, bool pressStop = true) {
        Live(MainForm().videoButton, seconds, whileRunning, pressStop);
    }

    std::vector<Bytes> FramesWithCommand(std::uint16_t command) const {
        std::vector<Bytes> out;
        for (const Bytes& f : sim_->receivedFrames())
            if (Command(f) == command)
                out.push_back(f);
        return out;
    }
    // SEND while a live mode runs, once it has asked for something: STOP once both frames were written.
    // Returns what the `whileRunning` of Live() and Record() calls.
    std::function<void()> SendThenStop() const {
        return [this] {
            sim_->markLog();
            QTest::mouseClick(MainForm().sendButton, Qt::LeftButton);
            auto* watch = new QTimer(TestScope());
            QObject::connect(watch, &QTimer::timeout, [this, watch] {
                for (const Bytes& f : FramesWithCommand(frame::CMD_WRITE_RAM))
                    if (frame::WordAt(f.data(), 2) == 1) {
                        watch->stop();
                        QTest::mouseClick(W().recorder.recording
                                              ? static_cast<QWidget*>(RecorderForm().stopButton)
                                              : static_cast<QWidget*>(MainForm().stopButton),
                                          Qt::LeftButton);
                    }
            });
            watch->start(5);
        };
    }
    // The requests since the mark hold both frames of a write to RAM, the second right after the first.
    void ExpectBothWriteFramesTogether() const {
        const std::vector<Bytes> frames = sim_->receivedFrames();
        const auto isWrite = [](const Bytes& f, std::uint16_t index) {
            return Command(f) == frame::CMD_WRITE_RAM && frame::WordAt(f.data(), 2) == index;
        };
        const auto first =
            std::find_if(frames.begin(), frames.end(), [&](const Bytes& f) { return isWrite(f, 0); });
        ASSERT_NE(first, frames.end()) << "frame 0 written";
        ASSERT_NE(first + 1, frames.end()) << "nothing after frame 0";
        EXPECT_TRUE(isWrite(first[1], 1))
            << "the request right after frame 0 has command " << Command(first[1]);
    }

    // Starts of the video blocks requested since the mark, in order.
    std::vector<int> BlockStarts() const {
        std::vector<int> starts;
        for (const Bytes& f : FramesWithCommand(frame::CMD_VIDEO_BLOCK))
            starts.push_back(frame::WordAt(f.data(), 2));
        return starts;
    }

    // The threshold slider as the user moves it: value changes while held, the commit on release.
    static QSlider* ThresholdSlider() { return qobject_cast<QSlider*>(SignalForm().videoThresholdSlider); }
    static void DragThreshold(int value) {
        QSlider* s = ThresholdSlider();
        s->setSliderDown(true);
        s->setValue(value);
    }
    static void ReleaseThreshold() { ThresholdSlider()->setSliderDown(false); }
    static void DragAndReleaseThreshold(int value) {
        DragThreshold(value);
        ReleaseThreshold();
    }

    // Status texts as they change, sampled every few milliseconds while `sampling` is alive.
    struct StatusSampler {
        StatusSampler() {
            QObject::connect(&timer, &QTimer::timeout, [this] {
                const std::string s = StatusLineText(W());
                if (texts.empty() || texts.back() != s)
                    texts.push_back(s);
            });
            timer.start(3);
        }
        QTimer timer;
        std::vector<std::string> texts;
    };
};

/*
 * Gives each test its own window, points the reference link at that window's serial line and takes
 * the tool through start-up and shutdown. StartTool launches the simulator, puts its link into the
 * settings text, then goes through LoadOnly and NewWindow before it connects; TearDown shuts the
 * application down, then drops the window and last the simulator. The free accessors and static
 * helpers reach the current window through one file-level pointer. Waiting is done by PumpUntil,
 * which processes Qt events on the calling thread, so the window's operations can move on while a
 * test waits.
 */
#include "support/tool_fixture.h"

#include "gui/shell/control_refresh.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/user_paths.h"
#include "gui/window/window_operations.h"
#include "link/sensor_link.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"
#include "support/reference_link/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {
// Does not own the window, window_ does. NewWindow sets it, and TearDown clears it before the
// window is destroyed.
Window* gWindow = nullptr;
} // namespace

// Dereferences without a check, so nothing that goes through W() may run before NewWindow or after
// TearDown.
Window& W() {
    return *gWindow;
}

const Ui::MainPanel& MainForm() {
    return MainForm(W());
}

const Ui::EvaluationPage& EvaluationForm() {
    return EvaluationForm(W());
}

const Ui::SignalPage& SignalForm() {
    return SignalForm(W());
}

const Ui::ConnectionDialog& ConnectionForm() {
    return ConnectionForm(W());
}

const Ui::RecorderPanel& RecorderForm() {
    return W().recorderPage->form();
}

const Ui::CalibrationPanel& CalibrationForm() {
    return W().calibrationPage->form();
}

void ToolFixture::NewWindow() {
    window_ = std::make_unique<Window>();
    gWindow = window_.get();
    // The older exchanges that tests use as probes on the tool's line see each frame the link takes.
    ResetLinkState();
    serial::ResetPortState();
    serial::UsePort(&W().sensor.line());
    serial::InstallReceiveHandler(1, &OnComReceive, static_cast<int>(frame::kFrameBytes));
    // The cast carries a notice over by its number, so ReferenceNotice and Notice must keep
    // matching values.
    gLink.noticeSink = [](ReferenceNotice where, const std::string& text) {
        ShowLinkNotice(W(), static_cast<Notice>(where), text);
    };
    W().shell.programDir = ProgramDir();
}

void ToolFixture::LoadOnly(const std::string& settingsText) {
    NewWindow();
    if (portable_)
        std::ofstream(ProgramDir() + "/" + kPortableMarker) << "";
    if (!settingsText.empty()) {
        std::ofstream out(SettingsPath(), std::ios::binary);
        out << settingsText;
    }
    W().popups.clearShown();
    // The answers are read when a popup asks, so a test can change them between two popups. A file
    // selection ignores popupAnswer_: it returns 0 without a chosen file, otherwise 1 and the
    // path.
    W().popups.setResponder([this](const tk::PopupRequest& request, std::string* path) {
        if (request.kind != tk::POPUP_FILE_SELECT)
            return popupAnswer_;
        if (chosenFile_.empty())
            return 0;
        *path = chosenFile_;
        return 1;
    });
    LoadPanels(W());
    started_ = true;
    InitApplication(W());
    // Each assignment inside the call gives the sensor and the reference link the same value.
    // StartTool connects only after this, so the start-up connection already runs with them.
    W().sensor.setReplyTimeout(gLink.replyTimeout = replyTimeout_);
    W().sensor.setPauseScale(gLink.pauseScale = pauseScale_);
}

void ToolFixture::StartTool(const std::vector<std::string>& simArgs, bool withSim,
                            const std::string& settings, const std::string& portsSection) {
    std::string ports = portsSection;
    bool noLineTimeAsked = false;
    if (withSim) {
        // The start-up runs without line time; a test that asks for none keeps none afterwards either.
        std::vector<std::string> args = simArgs;
        noLineTimeAsked = std::find(args.begin(), args.end(), "--no-line-time") != args.end();
        if (!noLineTimeAsked)
            args.push_back("--no-line-time");
        sim_ = std::make_unique<SimProcess>(args);
        ASSERT_TRUE(sim_->started()) << sim_->error();
        if (ports.empty())
            ports = "[PORTS]\r\nCOM1 = " + sim_->linkPath() + "\r\n";
    } else if (ports.empty()) {
        ports = "[PORTS]\r\nCOM1 = /dev/korva-test-no-device\r\n"; // never a real port of the test machine
    }
    // The ports are appended directly, so a `settings` text must end with a line break or the
    // [PORTS] header would join its last line.
    LoadOnly(settings + ports);
    PlaceAndShowPanels(W());
    ConnectSensorAtStartup(W());
    ASSERT_TRUE(WaitForOperations()) << "the start-up connection did not end";
    if (withSim && lineTime_ && !noLineTimeAsked) {
        ASSERT_TRUE(sim_->control("line-time 1"));
    }
}

namespace {
std::unique_ptr<QObject> gTestScope;
} // namespace

QObject* ToolFixture::TestScope() {
    if (!gTestScope)
        gTestScope = std::make_unique<QObject>();
    return gTestScope.get();
}

namespace {

// The coroutine keeps only the pointer, not the link, so the link must live until the stop has
// ended; TearDown waits for that before it drops the window.
QCoro::Task<> StopLink(sensorlink::SensorLink* link) {
    co_await link->stop(sensorlink::StopSends::Nothing);
}

} // namespace

void ToolFixture::TearDown() {
    gTestScope.reset(); // before the shutdown, whose event passes would still run them
    // An operation a test left running ends before its link goes.
    if (!window_) {
        // Reached with a simulator but no window when StartTool's check of the simulator's start
        // failed, since it returns before LoadOnly.
        sim_.reset();
        return;
    }
    if (W().operationsRunning > 0) {
        W().sensor.stopLiveMode();
        if (auto* link = W().sensor.line().openLink())
            StartOperation(W(), StopLink(link));
        EXPECT_TRUE(WaitForOperations(5.0)) << "an operation of the window did not end";
    }
    if (auto* link = W().sensor.line().link()) {
        EXPECT_TRUE(!link->busy() || PumpUntil([link] { return !link->busy(); }, 5.0))
            << "a link operation outlived the window's operations";
    }
    // Shutdown still needs the window, so it precedes the resets below; the simulator goes last,
    // keeping the far end of the line present while the window is destroyed.
    if (started_)
        ShutdownApplication(W());
    started_ = false;
    serial::ResetPortState();
    ResetLinkState();
    gWindow = nullptr;
    window_.reset();
    sim_.reset();
}

std::string ToolFixture::Status() {
    return StatusLineText(W());
}

void ToolFixture::Choose(QWidget* control, int value) {
    auto* combo = qobject_cast<QComboBox*>(control);
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->count(); ++i) {
        if (tk::GetListValue(combo, i) == value) {
            // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is
            // emitted by hand.
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return;
        }
    }
    FAIL() << "no item with value " << value;
}

void ToolFixture::Enter(QWidget* control, double value) {
    // Whole-number controls round halves away from zero: 2.5 enters 3. Qt signals a change only
    // when the value differs, so entering the present value reports no edit.
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(static_cast<int>(std::lround(value)));
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control))
        dspin->setValue(value);
    else if (auto* slider = qobject_cast<QSlider*>(control))
        slider->setValue(static_cast<int>(std::lround(value)));
    else
        Choose(control, static_cast<int>(std::lround(value)));
}

void ToolFixture::ShowInControl(QWidget* control, double value) {
    for (const FieldBinding& b : ParameterBindings()) {
        if (b.control(W()) == control) {
            ShowParameter(W(), b.field, value);
            return;
        }
    }
    FAIL() << "no parameter control";
}

std::string ToolFixture::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ToolFixture::WaitForOperations(double timeoutSeconds) {
    // Tests the count first because PumpUntil waits for an event before it looks at its condition.
    return W().operationsRunning == 0 || PumpUntil([] { return W().operationsRunning == 0; }, timeoutSeconds);
}

void ToolFixture::ClickAndWait(QWidget* widget) {
    // With a live mode running the count is 1; a click that starts an operation makes it 2, and
    // the wait ends at 1. A click that starts nothing, or has already finished, is not waited for.
    const int before = W().operationsRunning;
    QTest::mouseClick(widget, Qt::LeftButton);
    if (W().operationsRunning > before) {
        EXPECT_TRUE(PumpUntil([before] { return W().operationsRunning <= before; }, 10.0))
            << "the operation the click started did not end";
    }
}

void ToolFixture::EditParameters(const std::function<void(params::ParameterSet&)>& edit) {
    W().sensor.editParameters(edit);
}

void ToolFixture::EditProfile(const std::function<void(ProfileState&)>& edit) {
    ProfileState profile = W().sensor.profile();
    edit(profile);
    W().sensor.setProfile(profile);
}

void ToolFixture::Await(QCoro::Task<> operation) {
    const int before = W().operationsRunning;
    StartOperation(W(), std::move(operation));
    EXPECT_TRUE(PumpUntil([before] { return W().operationsRunning <= before; }, 10.0))
        << "the operation did not end";
}

void ToolFixture::Pump(double seconds) {
    PumpUntil([] { return false; }, seconds);
}

// As the tool's own wait, but it also runs on after the sensor's device has gone, where the tool's waits
// end at once.
QMessageBox* ToolFixture::AwaitMessageBox(double timeoutSeconds) {
    QMessageBox* box = nullptr;
    // Another kind of modal widget casts to null, so the wait goes on past it.
    PumpUntil(
        [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; },
        timeoutSeconds);
    return box;
}

bool ToolFixture::PumpUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const double start = tk::Timer();
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &wake, [] {});
    for (;;) {
        if (!wake.isActive()) {
            const double remaining = timeoutSeconds - (tk::Timer() - start);
            // Guarantees an event by the deadline, without which WaitForMoreEvents could block for
            // good. With 0.25 s left it fires after 251 ms; the extra millisecond gets past the
            // strict comparison below, and the lower bound of 1 avoids a negative interval.
            wake.start(std::max(1, static_cast<int>(std::ceil(remaining * 1000.0)) + 1));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Checked before the time, so a condition met in the last pass still counts as success.
        if (done())
            return true;
        if (tk::Timer() - start > timeoutSeconds)
            return false;
    }
}

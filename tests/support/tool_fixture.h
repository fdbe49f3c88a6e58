// Runs the whole tool in-process against the sensor simulator: settings file in a temporary (portable)
// program directory, port 1 mapped to the simulator's pseudo-terminal, popups answered by the test.
#pragma once
#include "support/sim_process.h"

#include "gui/procedures/calibration_panel.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/window/connection_form.h"
#include "gui/window/main_form.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/window.h"
// Tests watch and break the line itself through the sensor's line().
#include "link/sensor_link.h"
#include "link/sensor_port.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;
struct Window;

// The window of the test that runs (its ToolFixture creates and owns it).
Window& W();
// The typed controls of its main panel.
const Ui::MainPanel& MainForm();
// The controls of its two parameter pages.
const Ui::EvaluationPage& EvaluationForm();
const Ui::SignalPage& SignalForm();
// The controls of its connection dialog.
const Ui::ConnectionDialog& ConnectionForm();
// The controls of its recorder page.
const Ui::RecorderPanel& RecorderForm();
// The controls of its calibration page.
const Ui::CalibrationPanel& CalibrationForm();

class ToolFixture : public testing::Test {
  public:
    // A reply time-out for tests that need one to happen but do not test its length.
    static constexpr double kShortTimeout = 0.3;

    // Context for the test's single-shot timers: the timers started with it are dropped when the test ends,
    // so that a STOP click or a kill a test planned never lands inside a later test of the same process.
    static QObject* TestScope();
    // Processes events until every operation the window started has ended (at most `timeoutSeconds`);
    // false when one still runs.
    static bool WaitForOperations(double timeoutSeconds = 10.0);
    // Clicks `widget` and waits until the operations the click started have ended (those already running,
    // a live mode say, go on).
    static void ClickAndWait(QWidget* widget);
    // Runs one of the window's operations to its end, as a panel's slot would start it.
    static void Await(QCoro::Task<> operation);
    // Arranges the window's sensor for a test: its parameter set or its profile, edited in place.
    static void EditParameters(const std::function<void(params::ParameterSet&)>& edit);
    static void EditProfile(const std::function<void(ProfileState&)>& edit);

  protected:
    void TearDown() override;

    // Starts the simulator with `simArgs` (no simulator when `withSim` is false) and the tool's start-up
    // sequence. `settings` is extra text for QZ-Vador.ini; the [PORTS] section is added unless
    // `portsSection` is given.
    void StartTool(const std::vector<std::string>& simArgs = {}, bool withSim = true,
                   const std::string& settings = {}, const std::string& portsSection = {});
    // A new window for the test, its panels not loaded yet: its program folder is the test's, and the older
    // exchanges that tests use as probes work on its port.
    void NewWindow();
    // Only the steps up to loading the panels and InitApplication (for tests that drive the rest).
    void LoadOnly(const std::string& settingsText = {});

    std::string ProgramDir() const { return dir_.path().toStdString(); }
    std::string SettingsPath() const { return ProgramDir() + "/QZ-Vador.ini"; }
    static std::string Status();
    // A choice in a selector, as the user makes it: the item with `value`, then its events.
    static void Choose(QWidget* control, int value);
    // A number in an input or slider as the user enters it (a selector's item as Choose() picks it): the
    // control takes it, pulled into its range, and reports the change as its edits.
    static void Enter(QWidget* control, double value);
    // A number in a parameter control as the window shows it (a set shown with it, a live value): no edit.
    static void ShowInControl(QWidget* control, double value);
    // The whole content of a file.
    static std::string ReadAll(const std::string& path);
    // Processes events for about `seconds` (sleeping between them).
    static void Pump(double seconds);
    // Processes events until `done` or `timeoutSeconds`; returns done().
    static bool PumpUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Processes events until a real message box is open (the test has cleared the popups' responder); the
    // box, or nullptr when none opened within `timeoutSeconds`.
    static QMessageBox* AwaitMessageBox(double timeoutSeconds = 5.0);

    // How long every wait on the sensor lasts, from start-up on. Tests of the 1.5 s limit itself keep it;
    // tests that only need a time-out to happen shorten it.
    double replyTimeout_ = 1.5;
    // How long the protocol's fixed pauses last, as a share of their length in the tool. The simulator
    // needs none of them; a test of a pause's length sets 1.
    double pauseScale_ = 0.1;
    // Whether the simulator answers after the bytes' time on the wire (19200 baud: 19 ms a frame, 67 ms a
    // video block) or at once, from the end of the tool's start-up on (the start-up itself runs without).
    // Tests of what happens while a reply is on its way keep the line time.
    bool lineTime_ = false;
    // Whether the program folder carries the portable marker, as the build tree does: the settings file
    // then lies beside the program. Without it the folder is an installed program's.
    bool portable_ = true;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<Window> window_;
    QTemporaryDir dir_;
    int popupAnswer_ = 1;    // answer to confirmations; file selections return it too
    std::string chosenFile_; // path a file selection returns (empty: the user cancels)
    bool started_ = false;
};

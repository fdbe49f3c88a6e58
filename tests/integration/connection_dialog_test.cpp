// The connection dialog against the simulator: connection attempts, ACCEPT and DISCARD, the sensor's
// baud-rate change and the network type.
#include "integration/live_mode_fixture.h"
#include "support/port_scene.h"
#include "support/tool_fixture.h"

#include "core/port_diagnosis.h"
#include "gui/shell/connection_dialog.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "link/sensor_link.h"
#include "model/serial_devices.h"
#include "support/reference_link/identification.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = SimProcess::Bytes;

class ConnectionDialog : public ToolFixture {
  protected:
    ConnectionDialog() { replyTimeout_ = kShortTimeout; } // attempts without an answer end sooner
    static QWidget* Dlg() { return W().shell.connectPanel; }
    static void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
    // A click on one of the dialog's buttons, and what it started run to its end.
    static void ClickDialog(QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_TRUE(WaitForOperations());
    }
    static void ClickConnect() {
        Click(MainForm().connectButton);
        EXPECT_TRUE(WaitForOperations());
    }
    // The user sets the port number (arrows or typing, then leaving the field).
    static void EnterPort(int port) {
        auto* spin = qobject_cast<QSpinBox*>(ConnectionForm().portNumberInput);
        ASSERT_NE(spin, nullptr);
        spin->setValue(port);
        emit spin->editingFinished();
    }
    static void ChooseBaud(int index) { Choose(ConnectionForm().baudRateSelector, index); }
    static std::string DialogStatus() { return tk::GetCtrlString(ConnectionForm().statusLine); }
    static bool AcceptDimmed() { return tk::IsCtrlDimmed(ConnectionForm().acceptButton); }
    static bool DialogOpen() { return tk::IsPanelVisible(Dlg()); }
    static bool SensorControlsDimmed() { return tk::IsCtrlDimmed(MainForm().runButton); }
    static std::vector<std::uint8_t> Commands(const std::vector<Bytes>& frames) {
        std::vector<std::uint8_t> out;
        for (const Bytes& f : frames)
            out.push_back(f[3]);
        return out;
    }
    static bool LogHas(const SimProcess& sim, const std::string& line) {
        for (const std::string& l : sim.logLines())
            if (l == line)
                return true;
        return false;
    }
};

// ---- connection attempts ----------------------------------------------------------------------------

struct BadPortCase {
    // Becomes the last part of the test's name, for which GoogleTest takes letters, digits and
    // underscores; a space or hyphen here would be refused.
    const char* name;
    int port;
    // The text expected both on the dialog's status line and on the main panel's.
    const char* text;
};

class BadPort : public ConnectionDialog, public testing::WithParamInterface<BadPortCase> {};

TEST_P(BadPort, AttemptShowsThePortErrorAndKeepsAcceptDimmed) {
    StartTool({}, true, {}, "");
    ASSERT_FALSE(SensorControlsDimmed());
    // Port 5 names a device that does not exist; the others are outside 1..255.
    serial::SetPortMap({{1, sim_->linkPath()}, {5, "/dev/korva-test-no-device"}});
    ClickConnect();
    ASSERT_TRUE(DialogOpen());
    EnterPort(GetParam().port);
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(DialogStatus(), GetParam().text);
    EXPECT_EQ(Status(), GetParam().text);
    EXPECT_TRUE(AcceptDimmed());
    EXPECT_TRUE(DialogOpen());
    EXPECT_EQ(W().sensor.portNumber(), GetParam().port) << "PortNumber holds the attempted port";
    EXPECT_FALSE(serial::IsOpen(1)) << "the former port was closed for the attempt";
}

INSTANTIATE_TEST_SUITE_P(, BadPort,
                         testing::Values(BadPortCase{"missingDevice", 5, "No serial port found"},
                                         BadPortCase{"portZero", 0, "Invalid port number"},
                                         BadPortCase{"port256", 256, "Invalid port number"}),
                         [](const testing::TestParamInfo<BadPortCase>& tested) { return tested.param.name; });

TEST_F(ConnectionDialog, SensorAtAnotherRateTimesOutThenItsRateConnectsAndAcceptWritesIt) {
    // Settings at 19200, sensor at 115200: the start-up echo gets no answer and the dialog opens.
    StartTool({"--baud", "115200"}, true, "[CONNECTION]\r\nCOM Port = 1\r\nBaudrate = 1\r\n");
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(tk::GetCtrlInt(MainForm().connectButton), 1);

    // Another attempt at the same rate: echo time-out again, the dialog stays.
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(DialogStatus(), "Timeout-RS-232...");
    EXPECT_TRUE(AcceptDimmed());
    EXPECT_TRUE(DialogOpen());
    EXPECT_TRUE(SensorControlsDimmed());

    ChooseBaud(4);
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(DialogStatus(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_FALSE(AcceptDimmed());
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(serial::CurrentLineSettings().baud, 115200);

    ClickDialog(ConnectionForm().acceptButton);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(tk::GetCtrlInt(MainForm().connectButton), 0);
    EXPECT_EQ(W().sensor.baudIndex(), 4);
    const std::string text = ReadAll(SettingsPath());
    EXPECT_EQ(text.rfind("[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = 4\r\n", 0), 0u) << text;
}

// An echo time-out says on the hint line what to check; a new attempt clears it, and a reply puts none.
TEST_F(ConnectionDialog, EchoTimeOutHintNamesCablePortAndBaudRate) {
    StartTool({"--baud", "115200"}, true, "[CONNECTION]\r\nCOM Port = 1\r\nBaudrate = 1\r\n");
    ASSERT_TRUE(DialogOpen());
    const std::string hint = "No answer from the sensor: check the cable, the port number and the baud rate.";
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().deviceHint), hint) << "at start-up";
    ClickDialog(ConnectionForm().tryToConnectButton);
    ASSERT_EQ(DialogStatus(), "Timeout-RS-232...");
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().deviceHint), hint) << "after an attempt";
    ChooseBaud(4);
    ClickDialog(ConnectionForm().tryToConnectButton);
    ASSERT_EQ(DialogStatus(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().deviceHint), "");
}

// A port that does not open at start-up opens the dialog with the reason, as a failed echo check does, and
// leaves nothing enabled that would talk to a sensor.
TEST_F(ConnectionDialog, ToolStartedWithoutSensorConnectsOnceTheSimulatorAppears) {
    const std::string later = ProgramDir() + "/ttyLATER";
    StartTool({}, false, {}, "[PORTS]\r\nCOM1 = /dev/korva-test-no-device\r\nCOM2 = " + later + "\r\n");
    EXPECT_EQ(Status(), "No serial port found");
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogStatus(), "No serial port found");
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().deviceHint),
              "The device does not exist: pick one found on this computer or type its path.");
    EXPECT_EQ(tk::GetCtrlInt(MainForm().connectButton), 1);
    EXPECT_TRUE(AcceptDimmed());
    EXPECT_TRUE(SensorControlsDimmed());
    EXPECT_TRUE(tk::IsCtrlDimmed(MainForm().videoButton));
    EXPECT_FALSE(tk::IsCtrlDimmed(MainForm().getButton)) << "parameter files still load";

    EnterPort(2);
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(DialogStatus(), "No serial port found");

    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--link", later});
    ASSERT_TRUE(sim_->started()) << sim_->error();
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_FALSE(AcceptDimmed());
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(tk::GetCtrlInt(MainForm().portNumberDisplay), 2);
}

TEST_F(ConnectionDialog, SettingsChangedAfterASuccessfulAttemptMustBeTriedAgain) {
    StartTool();
    ClickConnect();
    ClickDialog(ConnectionForm().tryToConnectButton);
    ASSERT_FALSE(AcceptDimmed());
    // Choosing another rate is enough to dim ACCEPT, before any new attempt. ACCEPT thus stands
    // for the exact port and rate that last got an answer, and settings that were not tried cannot
    // be written to the file.
    ChooseBaud(2);
    EXPECT_TRUE(AcceptDimmed()) << "38400 was not tried";
    ClickDialog(ConnectionForm().tryToConnectButton); // the simulator is at 19200: no echo
    EXPECT_TRUE(AcceptDimmed());
    // Going back to the rate that worked is followed by a new attempt, as the failed one at 38400
    // came in between. The same rule is then checked for the port number.
    ChooseBaud(1);
    ClickDialog(ConnectionForm().tryToConnectButton);
    ASSERT_FALSE(AcceptDimmed());
    EnterPort(3);
    EXPECT_TRUE(AcceptDimmed()) << "port 3 was not tried";
}

TEST_F(ConnectionDialog, ButtonsPressedWhileAnAttemptWaitsDoNotCutInto) {
    StartTool({"--silent"});
    ASSERT_TRUE(DialogOpen());
    // During the attempt's echo wait the user presses DISCARD, then CHANGE BAUDRATE.
    bool pressed = false;
    // The timer has to be set before the attempt is started, because ClickDialog returns when the
    // attempt is over. It fires from the event loop that runs during the echo wait, so its 100 ms
    // must be shorter than the reply time-out.
    QTimer::singleShot(100, TestScope(), [&] {
        Click(ConnectionForm().discardButton);
        Click(ConnectionForm().changeBaudRateButton);
        pressed = true;
    });
    sim_->markLog();
    ClickDialog(ConnectionForm().tryToConnectButton);
    // Without this check the test would also pass if the timer had not fired and no button had
    // been pressed at all.
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(DialogOpen()) << "DISCARD did not run inside the attempt";
    EXPECT_EQ(DialogStatus(), "Timeout-RS-232...");
    // 0xBE is the baud-rate change. CHANGE BAUDRATE was pressed during the wait, so finding it
    // here would mean that its frames had been mixed into the attempt's exchange.
    for (const Bytes& frame : sim_->receivedFrames())
        EXPECT_NE(frame[3], 0xBE) << "no baud-rate command inside the attempt";
    ClickDialog(ConnectionForm().discardButton);
    EXPECT_FALSE(DialogOpen()) << "afterwards DISCARD works";
}

// ---- DISCARD ------------------------------------------------------------------------------------------

TEST_F(ConnectionDialog, DiscardAfterASuccessfulAttemptOnAnotherPortReopensTheFormerPort) {
    SimProcess other({"--firmware-text", "KORVA-QZ-80/2048 FW V3.16 OTHER", "--firmware-version", "316"});
    ASSERT_TRUE(other.started()) << other.error();
    StartTool({}, true, {}, "");
    serial::SetPortMap({{1, sim_->linkPath()}, {2, other.linkPath()}});
    const std::string formerDevice = serial::CurrentLineSettings().device;
    ASSERT_FALSE(formerDevice.empty());

    ClickConnect();
    EnterPort(2);
    ClickDialog(ConnectionForm().tryToConnectButton);
    ASSERT_EQ(Status(), "KORVA-QZ-80/2048 FW V3.16 OTHER");
    ASSERT_FALSE(AcceptDimmed());

    sim_->markLog();
    ClickDialog(ConnectionForm().discardButton);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(tk::GetCtrlInt(MainForm().connectButton), 0);
    EXPECT_EQ(W().sensor.portNumber(), 1);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 1);
    EXPECT_EQ(serial::CurrentLineSettings().device, formerDevice);
    EXPECT_EQ(serial::CurrentLineSettings().baud, 19200);
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR") << "the former sensor is identified again";
    EXPECT_FALSE(SensorControlsDimmed());

    // The line works: the next exchange reaches the former sensor, not the other one.
    other.markLog();
    sim_->markLog();
    EXPECT_EQ(EchoCheck(W().sensor.params()).echo, 1);
    EXPECT_EQ(sim_->receivedFrames().size(), 1u);
    EXPECT_TRUE(other.receivedFrames().empty());
}

TEST_F(ConnectionDialog, DiscardAfterFailedAttemptsRestoresTheFormerPortAndRate) {
    StartTool();
    ClickConnect();
    ChooseBaud(0);
    ClickDialog(ConnectionForm().tryToConnectButton); // 9600: no answer
    ASSERT_EQ(DialogStatus(), "Timeout-RS-232...");
    ChooseBaud(3);
    ClickDialog(ConnectionForm().tryToConnectButton); // 57600: no answer either
    ASSERT_TRUE(SensorControlsDimmed());

    ClickDialog(ConnectionForm().discardButton);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(W().sensor.baudIndex(), 1);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().baudRateSelector), 1);
    EXPECT_EQ(serial::CurrentLineSettings().baud, 19200);
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
}

// A baud-rate change the sensor never confirmed leaves the port at its former rate: after a further attempt
// DISCARD reopens it at that rate, where the sensor still listens.
TEST_F(ConnectionDialog, DiscardAfterAnUnconfirmedBaudRateChangeAndAnAttemptReopensAtTheRateInUse) {
    StartTool({"--ignore-command", "190"}); // 0xBE, the baud-rate change, goes unanswered
    ClickConnect();
    ChooseBaud(2);
    ClickDialog(ConnectionForm().changeBaudRateButton);
    ASSERT_EQ(Status(), "Timeout: changing RS-232-baudrate...");
    ASSERT_EQ(serial::CurrentLineSettings().baud, 19200);
    ClickDialog(ConnectionForm().tryToConnectButton); // 38400: no answer
    ASSERT_EQ(DialogStatus(), "Timeout-RS-232...");

    ClickDialog(ConnectionForm().discardButton);
    EXPECT_EQ(W().sensor.baudIndex(), 1);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().baudRateSelector), 1);
    EXPECT_EQ(serial::CurrentLineSettings().baud, 19200);
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_FALSE(SensorControlsDimmed());
}

TEST_F(ConnectionDialog, DiscardWithoutAttemptLeavesThePortAlone) {
    StartTool();
    ClickConnect();
    EnterPort(7);
    ChooseBaud(4);
    // Marked after the fields were changed and just before DISCARD. As no attempt closed the port,
    // DISCARD has only the two fields to put back, and port 1 stays open without a new
    // identification.
    sim_->markLog();
    ClickDialog(ConnectionForm().discardButton);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 1);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().baudRateSelector), 1);
    EXPECT_TRUE(serial::IsOpen(1));
    EXPECT_TRUE(sim_->receivedFrames().empty()) << "nothing is sent";
}

// ---- CONNECT and the network type ---------------------------------------------------------------------

TEST_F(ConnectionDialog, ConnectClickedWhileTheDialogIsOpenStaysOnAndKeepsTheSavedValues) {
    StartTool();
    ClickConnect();
    ASSERT_TRUE(DialogOpen());
    EnterPort(4);
    ClickConnect();
    EXPECT_EQ(tk::GetCtrlInt(MainForm().connectButton), 1);
    EXPECT_TRUE(DialogOpen());
    EXPECT_EQ(W().dialog.saved.portNumber, 1);
    ClickDialog(ConnectionForm().discardButton);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 1);
}

// The network type shows the server's fields instead of the port number and device; the baud rate stays,
// as an RFC 2217 server takes it.
TEST_F(ConnectionDialog, NetworkTypeShowsTheServerFieldsInsteadOfThePort) {
    StartTool();
    ClickConnect();
    Choose(ConnectionForm().interfaceSelector, 1);
    EXPECT_EQ(W().sensor.commType(), 1);
    struct {
        QWidget* control;
        bool forNetwork;
        bool forSerial;
    } const fields[] = {{ConnectionForm().portNumberInput, false, true},
                        {ConnectionForm().deviceSelector, false, true},
                        {ConnectionForm().baudRateSelector, true, true},
                        {ConnectionForm().changeBaudRateButton, true, true},
                        {ConnectionForm().networkAddressInput, true, false},
                        {ConnectionForm().serverProtocolSelector, true, false},
                        {ConnectionForm().serverPortInput, true, false}};
    for (const auto& f : fields)
        EXPECT_EQ(tk::IsCtrlVisible(f.control), f.forNetwork) << f.control->objectName().toStdString();
    EXPECT_TRUE(tk::IsComboDropDownVisible(ConnectionForm().networkAddressInput));

    Choose(ConnectionForm().interfaceSelector, 0);
    for (const auto& f : fields)
        EXPECT_EQ(tk::IsCtrlVisible(f.control), f.forSerial) << f.control->objectName().toStdString();
    EXPECT_FALSE(tk::IsComboDropDownVisible(ConnectionForm().networkAddressInput));
}

// Built on the live-mode fixture and not on ConnectionDialog, so the dialog helpers above are not
// available here and the clicks are sent with QTest directly.
class ConnectDuringRun : public LiveModeFixture {};

TEST_F(ConnectDuringRun, ConnectAndTheDialogButtonsEndRunModeBeforeTheyUseTheLine) {
    StartTool();
    // Full pauses from here on (the start-up does not need them): the identification's pause after its
    // dummy frame lets the run reply still on its way come in first.
    W().sensor.setPauseScale(1.0);
    QWidget* const dlg = W().shell.connectPanel;
    // CONNECT opens the dialog; a second run is then ended by TRY TO CONNECT, which connects again. Each
    // click comes right after a run request has gone out, so that its reply is on its way.
    const auto secondRequestOut = [this] { return FramesWithCommand(frame::CMD_RUN).size() >= 2; };
    sim_->markLog();
    RunWhen(
        secondRequestOut, [] { QTest::mouseClick(MainForm().connectButton, Qt::LeftButton); }, false);
    EXPECT_TRUE(tk::IsPanelVisible(dlg));
    sim_->markLog();
    // Once the identification's echo request is out, the run reply has come: the rest (the video curve's
    // blocks above all) may come at memory speed.
    auto* atMemorySpeed = new QTimer(TestScope());
    QObject::connect(atMemorySpeed, &QTimer::timeout, [this, atMemorySpeed] {
        if (FramesWithCommand(frame::CMD_ECHO).empty())
            return;
        atMemorySpeed->stop();
        EXPECT_TRUE(sim_->control("line-time 0"));
    });
    atMemorySpeed->start(5);
    RunWhen(
        secondRequestOut, [dlg] { QTest::mouseClick(ConnectionForm().tryToConnectButton, Qt::LeftButton); },
        false);
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_FALSE(tk::IsCtrlDimmed(ConnectionForm().acceptButton));
}

// CONNECT pressed in run mode ends it; the dialog still counts the sensor of the run as identified, so that
// DISCARD after an attempt at another rate identifies it again instead of leaving its controls dimmed.
TEST_F(ConnectDuringRun, DiscardAfterAnAttemptElsewhereIdentifiesTheSensorOfTheRunAgain) {
    replyTimeout_ = kShortTimeout; // the attempt at another rate goes unanswered
    StartTool();
    RunWhen([this] { return FramesWithCommand(frame::CMD_RUN).size() >= 2; },
            [] { QTest::mouseClick(MainForm().connectButton, Qt::LeftButton); }, false);
    ASSERT_TRUE(WaitForOperations());
    ASSERT_TRUE(tk::IsPanelVisible(W().shell.connectPanel));
    Choose(ConnectionForm().baudRateSelector, 0);
    QTest::mouseClick(ConnectionForm().tryToConnectButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForOperations());

    QTest::mouseClick(ConnectionForm().discardButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForOperations());
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_FALSE(tk::IsCtrlDimmed(MainForm().runButton));
}

// The dialog stays above the window's graphs and pages: those shown while it is open (run mode, video
// mode, another page) leave TRY TO CONNECT and the baud rate uncovered.
TEST_F(ConnectDuringRun, DialogStaysAboveTheGraphsAndPagesShownAfterIt) {
    StartTool();
    QTest::mouseClick(MainForm().connectButton, Qt::LeftButton);
    QWidget* const dlg = W().shell.connectPanel;
    ASSERT_TRUE(tk::IsPanelVisible(dlg));
    QWidget* main = W().shell.mainPanel;
    QWidget* dialog = dlg;
    const auto uncovered = [main](QWidget* w) {
        QWidget* at = main->childAt(w->mapTo(main, w->rect().center()));
        return at == w || w->isAncestorOf(at);
    };
    const struct {
        const char* name;
        std::function<void()> show;
        QWidget* graph; // the graph shown, which overlaps the dialog; null for a page
    } cases[] = {
        {"run", [] { Run(0.3); }, MainForm().rollGraph},
        {"video", [] { Video(0.3); }, MainForm().videoGraph},
        {"page", [] { QTest::mouseClick(MainForm().recorderPageButton, Qt::LeftButton); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        if (c.graph) {
            ASSERT_TRUE(tk::IsCtrlVisible(c.graph));
            ASSERT_TRUE(c.graph->geometry().intersects(dialog->geometry()));
        }
        EXPECT_TRUE(uncovered(ConnectionForm().tryToConnectButton));
        EXPECT_TRUE(uncovered(ConnectionForm().baudRateSelector));
    }
}

// ---- baud-rate change ---------------------------------------------------------------------------------

TEST_F(ConnectionDialog, BaudRateChangeWithoutSensorTimesOutAndKeepsTheRate) {
    StartTool({"--silent"});
    ASSERT_TRUE(DialogOpen());
    ChooseBaud(2);
    sim_->markLog();
    const double start = tk::Timer();
    ClickDialog(ConnectionForm().changeBaudRateButton);
    EXPECT_GT(tk::Timer() - start, replyTimeout_);
    EXPECT_EQ(Status(), "Timeout: changing RS-232-baudrate...");
    EXPECT_EQ(DialogStatus(), "Timeout: changing RS-232-baudrate...");
    EXPECT_EQ(serial::CurrentLineSettings().baud, 19200) << "the port is not reopened";
    EXPECT_EQ(W().sensor.baudIndex(), 2);
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Commands(frames), (std::vector<std::uint8_t>{0x00, 0xBE}));
}

TEST_F(ConnectionDialog, BaudRateChangeMovesBothEndsAndTheNextEchoWorks) {
    StartTool();
    ClickConnect();
    ChooseBaud(3);
    sim_->markLog();
    ClickDialog(ConnectionForm().changeBaudRateButton);
    EXPECT_EQ(Status(), "Baudrate-change OK!");
    EXPECT_EQ(DialogStatus(), "Baudrate-change OK!");
    EXPECT_EQ(serial::CurrentLineSettings().baud, 57600);
    // The line settings above show the tool's end of the line; this log entry shows that the
    // sensor's end moved as well.
    EXPECT_TRUE(LogHas(*sim_, "RATE 57600"));

    // Left click: dummy frame; commit: the command with the new index, all data words 0, at the old rate.
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Commands(frames), (std::vector<std::uint8_t>{0x00, 0xBE}));
    // Everything after the command byte is compared: index 3 arrives as 0x00 0x03 and only zeros
    // follow. Comparing up to the end of the frame also fixes its length.
    EXPECT_EQ(Bytes(frames[1].begin() + 4, frames[1].end()),
              (Bytes{0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Reconnect at the new rate and keep it.
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_FALSE(AcceptDimmed());
    ClickDialog(ConnectionForm().acceptButton);
    EXPECT_NE(ReadAll(SettingsPath()).find("BAUDRATE = 3\r\n"), std::string::npos);
}

TEST_F(ConnectionDialog, DiscardAfterAConfirmedBaudRateChangeKeepsTheNewRate) {
    StartTool();
    ClickConnect();
    ChooseBaud(4);
    ClickDialog(ConnectionForm().changeBaudRateButton);
    ASSERT_EQ(Status(), "Baudrate-change OK!");
    ClickDialog(ConnectionForm().discardButton);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().baudRateSelector), 4);
    EXPECT_EQ(serial::CurrentLineSettings().baud, 115200);
    EXPECT_EQ(EchoCheck(W().sensor.params()).echo, 1);
}

} // namespace

// ---- devices ------------------------------------------------------------------------------------------

namespace {

class Devices : public ConnectionDialog {
  protected:
    // The user types a device path into the device field and leaves it.
    static void TypeDevice(const std::string& path) {
        auto* combo = qobject_cast<QComboBox*>(ConnectionForm().deviceSelector);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
        combo->lineEdit()->setText(QString::fromStdString(path));
        // Qt emits textEdited for the user's own typing and not for setText, so both signals are
        // sent by hand in the order in which typing and leaving the field would give them.
        emit combo->lineEdit()->textEdited(combo->lineEdit()->text());
        emit combo->lineEdit()->editingFinished();
    }
    static std::string DeviceField() { return tk::GetCtrlString(ConnectionForm().deviceSelector); }
    static std::string Hint() { return tk::GetCtrlString(ConnectionForm().deviceHint); }
};

TEST_F(Devices, TypedDevicePathIsTriedAndAcceptedIntoThePortsSection) {
    StartTool({}, false);
    sim_ = std::make_unique<SimProcess>();
    ASSERT_TRUE(sim_->started()) << sim_->error();
    ClickConnect();
    EXPECT_EQ(Hint(), "The device does not exist: pick one found on this computer or type its path.");
    EnterPort(4);
    EXPECT_EQ(DeviceField(), "/dev/ttyS3") << "an unmapped number names its default device";
    TypeDevice(sim_->linkPath());
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(Hint(), "");
    ClickDialog(ConnectionForm().acceptButton);
    const std::string text = ReadAll(SettingsPath());
    EXPECT_NE(text.find("COM Port = 4\r\n"), std::string::npos) << text;
    // The search text is one unbroken piece: the entry for COM1 must survive, and the typed path
    // must follow it directly as COM4, the number that was in the port field.
    EXPECT_NE(text.find("[PORTS]\r\nCOM1 = /dev/korva-test-no-device\r\nCOM4 = " + sim_->linkPath() + "\r\n"),
              std::string::npos)
        << text;
}

TEST_F(Devices, PortNumberShowsItsDeviceAndDiscardForgetsAChosenDevice) {
    StartTool();
    ClickConnect();
    EXPECT_EQ(DeviceField(), sim_->linkPath());
    EnterPort(3);
    // A number without an entry gets the serial device one lower: port 3 shows /dev/ttyS2, as port
    // 4 shows /dev/ttyS3 in the test above.
    EXPECT_EQ(DeviceField(), "/dev/ttyS2");
    TypeDevice("/dev/korva-test-other");
    EXPECT_TRUE(AcceptDimmed());
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), "No serial port found");
    EXPECT_EQ(serial::DevicePathForPort(3), "/dev/korva-test-other") << "the attempt used the typed device";

    ClickDialog(ConnectionForm().discardButton);
    // The attempt had entered the typed path for port 3 although it failed. DISCARD takes that
    // entry out again, so the number names its default device, and port 1 is open once more.
    EXPECT_EQ(serial::DevicePathForPort(3), "/dev/ttyS2");
    EXPECT_TRUE(serial::IsOpen(1));
    ClickConnect();
    EXPECT_EQ(DeviceField(), sim_->linkPath());
}

TEST_F(Devices, DeviceWithoutAccessKeepsTheStatusTextAndTheDialogNamesTheGroup) {
    StartTool();
    const std::string device = sim_->slaveDevice();
    struct stat st {};
    ASSERT_EQ(stat(device.c_str(), &st), 0);
    ClickConnect();
    EnterPort(2);
    TypeDevice(device);
    // The attempt closes the port in use first; its lock file belongs to root, so that happens here.
    serial::CloseCom(W().sensor.portNumber());
    {
        // Root opens anything: the attempt runs with another user's rights on a device nobody may open.
        struct Locked {
            std::string device;
            mode_t mode;
            bool root = geteuid() == 0;
            bool ok = chmod(device.c_str(), 0) == 0 && (!root || seteuid(65534) == 0);
            ~Locked() {
                if (root && geteuid() != 0 && seteuid(0) != 0)
                    std::abort();
                chmod(device.c_str(), mode);
            }
        } locked{device, static_cast<mode_t>(st.st_mode & 07777)};
        ASSERT_TRUE(locked.ok);
        ClickDialog(ConnectionForm().tryToConnectButton);
        EXPECT_FALSE(serial::IsOpen(2));
    }

    EXPECT_EQ(Status(), "Cannot open port");
    EXPECT_EQ(DialogStatus(), "Cannot open port");
    const std::string group = DeviceGroup(device) == "root" ? "dialout" : DeviceGroup(device);
    EXPECT_EQ(Hint(), "No access: add your user to the group " + group + " (sudo usermod -aG " + group +
                          " $USER), then log out and in again.");
    EXPECT_TRUE(AcceptDimmed());
}

// What stands in a device's way in one case, undone (in reverse) after the attempt.
// What the device field gets and the hint line says after the attempt, and what stands in the device's way.
struct DeviceScene : PortScene {
    std::string device;
    std::string hint;
    bool asOtherUser = false; // the attempt runs with nobody's rights, who may not remove root's lock files
};

std::string CanonicalPath(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

std::string OwnProgram() {
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName().toStdString();
}

struct BlockedDeviceCase {
    const char* name;
    bool needsRoot; // leaves root's lock file in /var/lock for another user
    void (*prepare)(const SimProcess& sim, const QTemporaryDir& dir, DeviceScene& scene);
};

class BlockedDevice : public Devices, public testing::WithParamInterface<BlockedDeviceCase> {};

// The status line keeps the port error's own text; the hint line says what holds the device or what the path
// names instead.
TEST_P(BlockedDevice, HintSaysWhatKeepsTheDeviceFromOpening) {
    if (GetParam().needsRoot && geteuid() != 0)
        GTEST_SKIP() << "needs root: to leave a lock file another user may not remove";
    StartTool();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClickConnect();
    EnterPort(2);
    // The attempt closes the port in use first; that happens here, before anything takes the device.
    serial::CloseCom(W().sensor.portNumber());
    DeviceScene scene;
    GetParam().prepare(*sim_, dir, scene);
    ASSERT_FALSE(scene.device.empty());
    TypeDevice(scene.device);
    {
        struct OtherUser {
            bool on;
            bool ok = !on || seteuid(65534) == 0;
            ~OtherUser() {
                if (on && geteuid() != 0 && seteuid(0) != 0)
                    std::abort();
            }
        } user{scene.asOtherUser};
        ASSERT_TRUE(user.ok);
        ClickDialog(ConnectionForm().tryToConnectButton);
        EXPECT_FALSE(serial::IsOpen(2));
    }
    EXPECT_EQ(Status(), "Cannot open port");
    EXPECT_EQ(DialogStatus(), "Cannot open port");
    EXPECT_EQ(Hint(), scene.hint);
    EXPECT_TRUE(AcceptDimmed());
}

INSTANTIATE_TEST_SUITE_P(
    , BlockedDevice,
    testing::Values(
        // Another link of this process holds the device and its lock file.
        BlockedDeviceCase{"LockOfARunningProgram", false,
                          [](const SimProcess& sim, const QTemporaryDir&, DeviceScene& scene) {
                              scene.holder = std::make_unique<sensorlink::SensorLink>(
                                  QString::fromStdString(sim.linkPath()));
                              if (scene.holder->open(19200) != 0)
                                  return;
                              const std::string lock =
                                  PortScene::LockFileOf(CanonicalPath(sim.slaveDevice()));
                              scene.device = sim.linkPath();
                              scene.hint = "The port is in use by another program: " + OwnProgram() +
                                           " (pid " + std::to_string(getpid()) + ") holds its lock file " +
                                           lock + " and still runs. Close that program.";
                          }},
        // A root run was killed and left its lock file, which Qt may not remove for another user.
        BlockedDeviceCase{"StaleLockOfRoot", true,
                          [](const SimProcess& sim, const QTemporaryDir&, DeviceScene& scene) {
                              const std::string slave = CanonicalPath(sim.slaveDevice());
                              const std::string lock = PortScene::LockFileOf(slave);
                              const pid_t ended =
                                  scene.openToAnyone(slave) ? scene.leaveStaleLock(slave) : -1;
                              if (ended < 0)
                                  return;
                              scene.asOtherUser = true;
                              scene.device = slave;
                              scene.hint =
                                  "The port is locked by a program that no longer runs: korva-qz-vador "
                                  "(pid " +
                                  std::to_string(ended) + ") left the lock file " + lock +
                                  ". Remove the stale lock file: sudo rm " + lock;
                          }},
        BlockedDeviceCase{"Directory", false,
                          [](const SimProcess&, const QTemporaryDir& dir, DeviceScene& scene) {
                              scene.device = dir.path().toStdString();
                              scene.hint = scene.device + " is not a serial device: it is a directory.";
                          }},
        BlockedDeviceCase{"RegularFile", false,
                          [](const SimProcess&, const QTemporaryDir& dir, DeviceScene& scene) {
                              scene.device = dir.filePath("ttyUSB0").toStdString();
                              std::ofstream(scene.device) << "not a device";
                              scene.hint = scene.device + " is not a serial device: it is a regular file.";
                          }}),
    [](const testing::TestParamInfo<BlockedDeviceCase>& tested) { return tested.param.name; });

TEST(SerialDevices, StableNamesReplaceTheDevicesTheyLinkTo) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // Plain empty files stand for the devices, so the test needs no hardware: what counts here is
    // the paths and the links to them.
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyS0"})
        std::ofstream(root + "/" + name) << "";
    QDir().mkpath(QString::fromStdString(root + "/by-id"));
    // One link is relative and the other absolute, and both must resolve to the listed device. The
    // relative one starts from by-id, so ../ttyUSB1 means the file in the directory above.
    ASSERT_EQ(symlink("../ttyUSB1", (root + "/by-id/usb-ACME_Adapter_B-if00-port0").c_str()), 0);
    ASSERT_EQ(symlink((root + "/ttyUSB0").c_str(), (root + "/by-id/usb-ACME_Adapter_A-if00-port0").c_str()),
              0);
    std::vector<SerialDevice> devices = {
        {root + "/ttyS0", ""}, {root + "/ttyUSB0", "A"}, {root + "/ttyUSB1", "B"}};
    UseStableNames(devices, root + "/by-id");
    // No link leads to ttyS0, so its path stays. The other two are changed in place: the order of
    // the list and the description remain, and just the path is exchanged for the link's.
    EXPECT_EQ(devices[0].path, root + "/ttyS0");
    EXPECT_EQ(devices[1].path, root + "/by-id/usb-ACME_Adapter_A-if00-port0");
    EXPECT_EQ(devices[2].path, root + "/by-id/usb-ACME_Adapter_B-if00-port0");
    EXPECT_EQ(devices[2].description, "B");

    std::vector<SerialDevice> none = {{root + "/ttyUSB0", ""}};
    // A missing link directory is no error: the list stays as it was.
    UseStableNames(none, root + "/no-such-dir");
    EXPECT_EQ(none[0].path, root + "/ttyUSB0");
}

} // namespace

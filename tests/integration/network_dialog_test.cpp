// The window on a sensor behind a network serial server: ser2net on 127.0.0.1 in front of a second
// simulator, reached through the connection dialog's network type, kept by ACCEPT, opened again at start-up.
#include "integration/live_mode_fixture.h"
#include "support/ser2net_process.h"
#include "support/tool_fixture.h"

#include "core/frame_codec.h"
#include "core/status_texts.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"

#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using Bytes = SimProcess::Bytes;

constexpr const char* kSensorText = "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR";

std::string PortOf(const std::string& url) {
    return url.substr(url.rfind(':') + 1);
}

std::size_t FramesWith(const SimProcess& sim, std::uint16_t command) {
    const std::vector<Bytes> frames = sim.receivedFrames();
    return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [command](const Bytes& f) {
        return frame::WordAt(f.data(), 1) == command;
    }));
}

// The fixture's own simulator is the local sensor on COM1; `remote` answers behind ser2net.
class NetworkDialog : public LiveModeFixture {
  protected:
    NetworkDialog() {
        lineTime_ = false;
        replyTimeout_ = kShortTimeout;
    }
    void SetUp() override {
        remote_ = std::make_unique<SimProcess>(std::vector<std::string>{"--no-line-time"});
        ASSERT_TRUE(remote_->started()) << remote_->error();
        ser2net_ = std::make_unique<Ser2netProcess>(remote_->slaveDevice());
        ASSERT_TRUE(ser2net_->started()) << ser2net_->error();
    }
    static QWidget* Dlg() { return W().shell.connectPanel; }
    static void ClickDialog(QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_TRUE(WaitForOperations());
    }
    static void ClickConnect() {
        QTest::mouseClick(MainForm().connectButton, Qt::LeftButton);
        EXPECT_TRUE(WaitForOperations());
    }
    // The user picks the network type and types the server.
    static void EnterServer(const std::string& host, const std::string& port, int protocol) {
        Choose(ConnectionForm().interfaceSelector, 1);
        Choose(ConnectionForm().serverProtocolSelector, protocol);
        tk::SetCtrlString(ConnectionForm().networkAddressInput, host);
        tk::SetCtrlString(ConnectionForm().serverPortInput, port);
    }
    static std::string DialogStatus() { return tk::GetCtrlString(ConnectionForm().statusLine); }
    static std::string Hint() { return tk::GetCtrlString(ConnectionForm().deviceHint); }
    static bool Dimmed(QWidget* control) { return tk::IsCtrlDimmed(control); }

    std::unique_ptr<SimProcess> remote_;
    std::unique_ptr<Ser2netProcess> ser2net_;
};

// As a new user would: the server typed in, TRY TO CONNECT, ACCEPT, run and video mode, a recording, 57600
// the server, the server switched off (one clear message) and on again, and a new attempt without a restart.
TEST_F(NetworkDialog, ServerIsConnectedKeptRunChangedInRateLostAndConnectedAgain) {
    StartTool();
    ClickConnect();
    EnterServer("127.0.0.1", PortOf(ser2net_->rfc2217Url()), 0);
    EXPECT_FALSE(tk::IsCtrlVisible(ConnectionForm().portNumberInput));
    EXPECT_TRUE(tk::IsCtrlVisible(ConnectionForm().baudRateSelector)) << "an RFC 2217 server takes the rate";
    sim_->markLog();
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), kSensorText);
    EXPECT_FALSE(Dimmed(ConnectionForm().acceptButton));
    EXPECT_FALSE(Dimmed(ConnectionForm().changeBaudRateButton));
    EXPECT_FALSE(remote_->receivedFrames().empty());
    EXPECT_TRUE(sim_->receivedFrames().empty()) << "the local sensor is left alone";

    ClickDialog(ConnectionForm().acceptButton);
    const int port = W().sensor.portNumber();
    const std::string settings = ReadAll(SettingsPath());
    EXPECT_NE(settings.find("COM Port = " + std::to_string(port) + "\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("COM" + std::to_string(port) + " = " + ser2net_->rfc2217Url() + "\r\n"),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find("COM1 = " + sim_->linkPath()), std::string::npos) << "the local port stays";

    remote_->markLog();
    Live(MainForm().runButton, 0.3);
    EXPECT_GT(FramesWith(*remote_, frame::CMD_RUN), 2u);
    remote_->markLog();
    Live(MainForm().videoButton, 0.3);
    EXPECT_GT(FramesWith(*remote_, frame::CMD_VIDEO_BLOCK), 4u) << "video mode through the server";

    // A recording through the server: each requested sample is a line of the file.
    QWidget* const rec = W().shell.recorderPanel;
    tk::DisplayPanel(rec);
    RecorderForm().incrementInput->setValue(0.0);
    RecorderForm().sampleCountInput->setValue(5);
    remote_->markLog();
    ClickAndWait(RecorderForm().startButton);
    EXPECT_EQ(Status(), "Data-Recorder completed successfully!");
    EXPECT_EQ(tk::GetCtrlInt(RecorderForm().sampleCounter), 5);
    EXPECT_EQ(FramesWith(*remote_, frame::CMD_RECORD), 5u);
    const std::string recorded = ReadAll(W().shell.recorderFilePath);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 7 + 5) << "header and five samples";
    tk::HidePanel(rec);

    // The dialog opens on the server in use; the rate changes at both ends and measuring goes on.
    ClickConnect();
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().interfaceSelector), 1);
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().networkAddressInput), "127.0.0.1");
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().serverPortInput), PortOf(ser2net_->rfc2217Url()));
    Choose(ConnectionForm().baudRateSelector, 3);
    ClickDialog(ConnectionForm().changeBaudRateButton);
    EXPECT_EQ(DialogStatus(), "Baudrate-change OK!");
    remote_->markLog();
    Live(MainForm().runButton, 0.3);
    EXPECT_GT(FramesWith(*remote_, frame::CMD_RUN), 2u) << "measuring goes on at 57600";
    EXPECT_EQ(Status(), "Line Ok!");

    // Switched off: one clear message, the sensor controls dimmed.
    ser2net_->kill();
    EXPECT_TRUE(PumpUntil([] { return Status() == Text(Msg::ServerClosed); }, 5.0)) << Status();
    EXPECT_TRUE(tk::IsCtrlDimmed(MainForm().runButton));

    // On again: TRY TO CONNECT works without a restart (the sensor listens at 57600 now).
    ASSERT_TRUE(ser2net_->restart());
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), kSensorText);
    EXPECT_FALSE(tk::IsCtrlDimmed(MainForm().runButton));
}

// Over raw TCP the server keeps its own line settings: CHANGE BAUDRATE is dimmed and says why; the sensor
// is reached all the same.
TEST_F(NetworkDialog, RawTcpServerConnectsAndTheRateChangeIsDimmedWithItsReason) {
    StartTool();
    ClickConnect();
    EnterServer("127.0.0.1", PortOf(ser2net_->rawUrl()), 1);
    EXPECT_TRUE(Dimmed(ConnectionForm().changeBaudRateButton));
    EXPECT_EQ(Hint(), Text(Msg::FixedLineSettings));
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), kSensorText);
    EXPECT_TRUE(Dimmed(ConnectionForm().changeBaudRateButton));
    EXPECT_FALSE(remote_->receivedFrames().empty());

    Choose(ConnectionForm().interfaceSelector, 0);
    EXPECT_FALSE(Dimmed(ConnectionForm().changeBaudRateButton)) << "a local port changes its rate";
    EXPECT_EQ(Hint(), "");
}

// Fields that name no server change nothing: the port in use stays open and nothing is sent.
TEST_F(NetworkDialog, FieldsThatNameNoServerLeaveTheConnectionInUse) {
    StartTool();
    ClickConnect();
    const struct {
        const char* host;
        const char* port;
    } cases[] = {{"", "4001"}, {"127.0.0.1", ""}, {"127.0.0.1", "70000"}, {"my host", "4001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.port);
        EnterServer(c.host, c.port, 0);
        sim_->markLog();
        const std::string before = Status();
        ClickDialog(ConnectionForm().tryToConnectButton);
        EXPECT_EQ(Hint(), Text(Msg::ServerFieldsInvalid));
        EXPECT_EQ(Status(), before);
        EXPECT_TRUE(serial::IsOpen(1)) << Status();
        EXPECT_TRUE(sim_->receivedFrames().empty());
        EXPECT_TRUE(Dimmed(ConnectionForm().acceptButton));
    }
}

// A server kept in the settings is connected at start-up without blocking the window, and DISCARD after an
// attempt elsewhere brings it back.
TEST_F(NetworkDialog, ServerOfTheSettingsIsConnectedAtStartUpAndDiscardBringsItBack) {
    SimProcess local({"--no-line-time"});
    ASSERT_TRUE(local.started()) << local.error();
    StartTool({}, false, "[CONNECTION]\r\nCOM Port = 9\r\n",
              "[PORTS]\r\nCOM1 = " + local.linkPath() + "\r\nCOM9 = " + ser2net_->rfc2217Url() + "\r\n");
    EXPECT_EQ(Status(), kSensorText);
    EXPECT_FALSE(remote_->receivedFrames().empty());
    // The main panel shows the server it is connected to, not the port number standing for it; the title
    // names the sensor, the server and the rate.
    EXPECT_TRUE(tk::IsCtrlVisible(MainForm().serverAddressDisplay));
    EXPECT_FALSE(tk::IsCtrlVisible(MainForm().portNumberDisplay));
    EXPECT_EQ(tk::GetCtrlString(MainForm().serverAddressDisplay), ser2net_->rfc2217Url());
    EXPECT_EQ(W().shell.mainPanel->windowTitle().toStdString(),
              "KORVA-QZ-Vador - KORVA-QZ-B4-PUL2 on " + ser2net_->rfc2217Url() + ", 19200 baud");
    ClickConnect();
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().interfaceSelector), 1);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().serverProtocolSelector), 0);
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().serverPortInput), PortOf(ser2net_->rfc2217Url()));

    // An attempt on the local port, then DISCARD: the server again.
    Choose(ConnectionForm().interfaceSelector, 0);
    auto* portInput = qobject_cast<QSpinBox*>(ConnectionForm().portNumberInput);
    ASSERT_NE(portInput, nullptr);
    portInput->setValue(1);
    emit portInput->editingFinished();
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().deviceSelector), local.linkPath());
    local.markLog();
    ClickDialog(ConnectionForm().tryToConnectButton);
    EXPECT_EQ(Status(), kSensorText);
    EXPECT_EQ(W().sensor.portNumber(), 1);
    EXPECT_FALSE(local.receivedFrames().empty());
    EXPECT_FALSE(tk::IsCtrlVisible(MainForm().serverAddressDisplay));
    EXPECT_TRUE(tk::IsCtrlVisible(MainForm().portNumberDisplay));
    EXPECT_EQ(W().shell.mainPanel->windowTitle().toStdString(),
              "KORVA-QZ-Vador - KORVA-QZ-B4-PUL2 on " + local.linkPath() + " (port 1), 19200 baud");
    remote_->markLog();
    ClickDialog(ConnectionForm().discardButton);
    EXPECT_EQ(W().sensor.portNumber(), 9);
    EXPECT_EQ(Status(), kSensorText);
    EXPECT_FALSE(remote_->receivedFrames().empty()) << "the server's sensor is identified again";
}

} // namespace

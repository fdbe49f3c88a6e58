// Identification at start-up against the simulator: echo, firmware text, series and firmware range, hardware
// profile, and both parameter frames read from the sensor's RAM into the controls.
#include "support/tool_fixture.h"

#include "core/slope_units.h"
#include "gui/params/parameter_transfer.h"
#include "gui/shell/sensor_connection.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"
#include "support/reference_link/identification.h"
#include "support/reference_link/link_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Base of every suite in this file, including the parameterised ones, so the same helpers judge an
// accepted sensor and a refused one. A test describes its sensor through the arguments of
// StartTool and then reads status, dimming and profile.
class Identification : public ToolFixture {
  protected:
    // RUN is the reference and each other control is compared with it. A mixed state therefore
    // fails here, inside the helper, while the return value still tells only how RUN stands.
    bool SensorControlsDimmed() const {
        const bool dimmed = tk::IsCtrlDimmed(MainForm().runButton);
        for (QWidget* control : {MainForm().videoButton, MainForm().resetButton})
            EXPECT_EQ(tk::IsCtrlDimmed(control), dimmed) << control->objectName().toStdString();
        EXPECT_EQ(tk::IsCtrlDimmed(MainForm().sendButton), dimmed);
        EXPECT_EQ(tk::IsCtrlDimmed(MainForm().getButton), dimmed);
        EXPECT_EQ(tk::IsCtrlDimmed(SignalForm().teachButton), dimmed);
        return dimmed;
    }
    // STOP pressed with the mouse and with the keyboard, as at start-up where it has the focus.
    static void PressStop() {
        QWidget* stop = MainForm().stopButton;
        QTest::mouseClick(stop, Qt::LeftButton);
        stop->setFocus();
        QTest::keyClick(stop, Qt::Key_Space);
    }
    // The connection dialog has a status line of its own, read here apart from Status() so that a
    // test can check that both show the same text.
    std::string DialogStatus() const { return tk::GetCtrlString(ConnectionForm().statusLine); }
};

TEST_F(Identification, QzSensorIsIdentifiedAndItsRamParametersAreShown) {
    // Teach-Value 700, Average 8, Video-Thd-Fix 55 and um-Slope 2.5 um per pixel in the sensor's RAM.
    StartTool({"--param", "ram:0:6=700", "--param", "ram:0:9=8", "--param", "ram:1:0=55", "--param",
               "ram:1:11=2560"});
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(DialogStatus(), Status());
    // The version is held as one integer, major times 100 plus minor: V3.15 becomes 315.
    EXPECT_EQ(W().sensor.profile().firmwareVersion, 315);
    EXPECT_EQ(W().sensor.params().para0.teachValue, 700);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().teachValueInput), 700);
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().averageSelector), 8);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().videoThresholdSlider), 55);
    // The slope is stored in 1/1024 um, so the raw 2560 set above is shown as 2560 / 1024 = 2.5.
    EXPECT_DOUBLE_EQ(tk::GetCtrlDouble(CalibrationForm().slopeInput), 2.5);
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.connectPanel));

    // The requests in order: dummy, echo with PARA0, firmware, hardware, PARA0 and PARA1 from RAM.
    const auto frames = sim_->receivedFrames();
    // Fatal on purpose, since the checks below index frames 0 to 5.
    ASSERT_GE(frames.size(), 6u);
    // Byte 3 of a request is its command code, the low byte of the second word. The last two
    // entries are equal because both parameter frames are read with the same command.
    const std::uint8_t commands[] = {0x00, 0x05, 0x07, 0x0A, 0x02, 0x02};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(frames[i][3], commands[i]) << "request " << i;
    // Data begins after a header of six bytes. The first PARA0 word, high byte first, is 0x01F4 =
    // 500.
    EXPECT_EQ(Bytes(frames[1].begin() + 6, frames[1].begin() + 8), (Bytes{0x01, 0xF4}))
        << "echo carries PARA0";
    // The header is three words, high byte first: 0x0055, the command 0x0002 and the frame index
    // 1, which tells this read of PARA1 from the PARA0 read before it.
    EXPECT_EQ(Bytes(frames[5].begin(), frames[5].begin() + 6), (Bytes{0x00, 0x55, 0x00, 0x02, 0x00, 0x01}));
}

// Besides being accepted, the sensor must shape the controls: the profile limits and the selector
// texts checked below come from the reply, not from the defaults of a QZ sensor.
TEST_F(Identification, DuoSensorIsAcceptedLikeAQzSensor) {
    StartTool({"--firmware-text", "KORVA-DUO-F1-KN-R2 V3.15", "--family", "4", "--model-code", "10522",
               "--max-pixel", "4096"});
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(Status(), "KORVA-DUO-F1-KN-R2 V3.15");
    // The heading is the firmware text without its version part, set between dashes.
    EXPECT_EQ(tk::GetTextBoxLine(CalibrationForm().stepsTextBox, 0), "-------- KORVA-DUO-F1-KN-R2 --------");
    EXPECT_EQ(tk::GetCtrlInt(CalibrationForm().objectiveTypeSelector), 2);
    EXPECT_EQ(W().sensor.profile().evalWindowMax, 4096);
    EXPECT_EQ(W().sensor.profile().lengthResolutionCode, 4);
    EXPECT_EQ(tk::GetListLabel(RecorderForm().transferModeSelector, 3), "CONTINUOUS (3-BYTE)");
}

// One version number and what the tool must make of it. The name also becomes the suffix of the
// test name, so it may hold only letters, digits and underscores.
struct FirmwareCase {
    const char* name;
    int version;
    bool accepted;
    const char* message; // popup text, or nullptr
    const char* status;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FirmwareCase& c, std::ostream* os) {
    *os << c.name;
}

class FirmwareRange : public Identification, public testing::WithParamInterface<FirmwareCase> {};

TEST_P(FirmwareRange, OnlyVersions310To318AreAccepted) {
    const FirmwareCase& c = GetParam();
    // This changes only the number in the hardware reply. The firmware text goes on saying V3.15,
    // as the expected status of the accepted cases shows, so it is the number that decides.
    StartTool({"--firmware-version", std::to_string(c.version)});
    EXPECT_EQ(SensorControlsDimmed(), !c.accepted);
    if (c.message) {
        // Fatal, because the next checks take element 0 of the list.
        ASSERT_EQ(W().popups.shown().size(), 1u);
        EXPECT_EQ(W().popups.shown()[0].title, "Attention !!!");
        EXPECT_EQ(W().popups.shown()[0].text, c.message);
    } else {
        EXPECT_TRUE(W().popups.shown().empty());
    }
    EXPECT_EQ(Status(), c.status);
    // Only an accepted sensor's parameters are read.
    const auto frames = sim_->receivedFrames();
    const bool readRam =
        std::any_of(frames.begin(), frames.end(), [](const Bytes& f) { return f[3] == 0x02; });
    EXPECT_EQ(readRam, c.accepted);
    // Ending a run must not bring the controls back for a refused sensor, nor dim them for an
    // accepted one, so the state is compared again after STOP.
    PressStop();
    EXPECT_EQ(SensorControlsDimmed(), !c.accepted) << "after STOP";
}

// The cases stand on both sides of each limit: 309 and 310 at the lower one, 318 and 319 at the
// upper one. Both limits belong to the accepted range.
INSTANTIATE_TEST_SUITE_P(
    Versions, FirmwareRange,
    testing::Values(
        FirmwareCase{"v309", 309, false,
                     "Incompatible or older firmware detected!\nPlease use KORVA-QZ-Vador software version "
                     "1.x or 2.x !",
                     "Please use KORVA-QZ-Vador Version 1.x or 2.x !"},
        FirmwareCase{"v310", 310, true, nullptr, "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR"},
        FirmwareCase{"v318", 318, true, nullptr, "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR"},
        FirmwareCase{
            "v319", 319, false,
            "Incompatible or newer firmware detected!\nPlease use KORVA-QZ-Vador software version > 3.18!",
            "Please use KORVA-QZ-Vador Version > 3.18 !"}),
    [](const testing::TestParamInfo<FirmwareCase>& tested) { return std::string(tested.param.name); });

// The message that refuses a sensor holds the identification until its OK: behind the open box the StatusLine
// has not moved on, and the sequence's last text follows the OK.
struct HeldCase {
    const char* name;
    std::vector<std::string> args;
    const char* statusAfter;
};
void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalMessage : public Identification, public testing::WithParamInterface<HeldCase> {};

TEST_P(RefusalMessage, HoldsTheIdentificationUntilItsOk) {
    const HeldCase& c = GetParam();
    StartTool(c.args);
    // Start-up has already run the sequence once and left its last text. The second run below has
    // to replace that text first, which is what makes the later inequality meaningful.
    ASSERT_EQ(Status(), c.statusAfter);
    W().popups.setResponder({}); // the real box
    // The window is passed as a parameter and not captured: the lambda is a temporary that dies
    // with this statement, while the coroutine lives on, suspended behind the box. Its parameters
    // are kept in the coroutine frame, captures would not be.
    StartOperation(W(), [](Window& w) -> QCoro::Task<> { co_await IdentifySensor(w); }(W()));
    QMessageBox* const box = AwaitMessageBox();
    ASSERT_NE(box, nullptr);
    // Gives a sequence that wrongly ignores the box time to run on. Without this pause the status
    // check could pass merely because nothing had happened yet.
    Pump(0.3);
    EXPECT_TRUE(box->isVisible());
    EXPECT_NE(Status(), c.statusAfter) << "the identification went on behind the box";
    EXPECT_GT(W().operationsRunning, 0);
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(WaitForOperations());
    EXPECT_EQ(Status(), c.statusAfter);
}

// The two cases refuse at different stages: one by the version in the hardware reply, the other
// already by the firmware text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalMessage,
    testing::Values(HeldCase{"olderFirmware",
                             {"--firmware-version", "309"},
                             "Please use KORVA-QZ-Vador Version 1.x or 2.x !"},
                    HeldCase{"otherSeries", {"--firmware-text", "KORVA-MX-20 V1.2"}, "KORVA-MX-20 V1.2"}),
    [](const testing::TestParamInfo<HeldCase>& tested) { return std::string(tested.param.name); });

// A null message stands for a refusal without a popup. In either case the firmware text itself
// stays in the status line.
struct SeriesCase {
    const char* name;
    const char* text;
    const char* message;
};
void PrintTo(const SeriesCase& c, std::ostream* os) {
    *os << c.name;
}

class OtherSeries : public Identification, public testing::WithParamInterface<SeriesCase> {};

TEST_P(OtherSeries, AreRefusedWithTheirMessage) {
    const SeriesCase& c = GetParam();
    StartTool({"--firmware-text", c.text});
    EXPECT_TRUE(SensorControlsDimmed());
    EXPECT_EQ(Status(), c.text);
    if (c.message) {
        ASSERT_EQ(W().popups.shown().size(), 1u);
        EXPECT_EQ(W().popups.shown()[0].text, c.message);
    } else {
        EXPECT_TRUE(W().popups.shown().empty());
    }
    // The version is filled from the hardware reply, so 0 shows that the sequence ended at the
    // firmware text.
    EXPECT_EQ(W().sensor.profile().firmwareVersion, 0) << "no hardware information is asked for";
    PressStop();
    EXPECT_TRUE(SensorControlsDimmed()) << "after STOP";
}

// The last case shows that the series is matched with regard to case: the lower-case text counts
// as an unknown series and is refused without a popup.
INSTANTIATE_TEST_SUITE_P(
    Series, OtherSeries,
    testing::Values(
        SeriesCase{"mx", "KORVA-MX-20 V1.2",
                   "Incompatible hardware detected!\nPlease use KORVA-MX-Vador software version!"},
        SeriesCase{"py", "KORVA-PY-7 V2.0",
                   "Incompatible hardware detected!\nPlease use KORVA-PY-Vador software version!"},
        SeriesCase{"other", "ACME-LINE 1.0", nullptr},
        SeriesCase{"qzLowerCase", "korva-qz-50 V3.15", nullptr}),
    [](const testing::TestParamInfo<SeriesCase>& tested) { return std::string(tested.param.name); });

TEST_F(Identification, NoSensorTimesOutAndOpensTheConnectionDialog) {
    // The simulator has to be replaced before StartTool, since the port entry passed there is
    // built from the link path of the new one.
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--silent"});
    ASSERT_TRUE(sim_->started());
    replyTimeout_ = kShortTimeout;
    const double start = tk::Timer();
    StartTool({}, false, {}, "[PORTS]\r\nCOM1 = " + sim_->linkPath() + "\r\n");
    // At least one full time-out must have passed, which tells a real wait from a link that failed
    // at once.
    EXPECT_GT(tk::Timer() - start, replyTimeout_);
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    EXPECT_EQ(DialogStatus(), "Timeout-RS-232...");
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.connectPanel));
    EXPECT_EQ(tk::GetCtrlInt(MainForm().connectButton), 1);
    EXPECT_TRUE(tk::IsCtrlDimmed(ConnectionForm().acceptButton));
    EXPECT_TRUE(SensorControlsDimmed());
}

// The sync word may stand in either of the first two words of the echo; finding it in the second
// alone is enough to go on to the hardware step, as the stored version shows.
TEST_F(Identification, EchoWithTheSyncWordInWordOneOnlyPasses) {
    StartTool({"--echo-sync", "word1"});
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(W().sensor.profile().firmwareVersion, 315);
}

// Here an answer does arrive, so the status names the sync error instead of a time-out. The
// connection dialog opens as it does for a silent sensor.
TEST_F(Identification, EchoWithoutTheSyncWordIsASyncError) {
    StartTool({"--echo-sync", "none"});
    EXPECT_EQ(Status(), "read error - not sync byte 0xAA!");
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.connectPanel));
    EXPECT_TRUE(SensorControlsDimmed());
}

// The echo was answered, so the link is good and the connection dialog stays closed. The version
// remains 0 because the sequence stops before the hardware reply.
TEST_F(Identification, ShortFirmwareTextLeavesTheControlsAsTheyWere) {
    replyTimeout_ = kShortTimeout; // the rest of the text never comes
    StartTool({"--firmware-bytes", "40"});
    EXPECT_EQ(Status(), "Error reading firmware-info!");
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.connectPanel));
    EXPECT_EQ(W().sensor.profile().firmwareVersion, 0);
}

TEST_F(Identification, EightyBytesOfFirmwareTextKeepTheFirst72Characters) {
    const std::string text(80, 'Q');
    // The prefix has 8 characters and substr(8) leaves 72 of the 80, so the text sent is exactly
    // 80 characters long.
    StartTool({"--firmware-text", "KORVA-QZ" + text.substr(8), "--firmware-bytes", "80"});
    EXPECT_EQ(W().sensor.firmwareInfo().size(), 72u);
    EXPECT_EQ(W().sensor.firmwareInfo().substr(0, 8), "KORVA-QZ");
    EXPECT_FALSE(SensorControlsDimmed());
}

TEST_F(Identification, HardwareReplyWithAnotherCodeIsAnErrorButItsWordsAreKept) {
    // 312 differs from the simulator's usual 315, so finding it in the profile proves that the
    // words of this very reply were stored despite the error.
    StartTool({"--hw-code", "11", "--firmware-version", "312"});
    EXPECT_EQ(Status(), "Error reading HARDWARE-info!");
    EXPECT_FALSE(SensorControlsDimmed());
    EXPECT_EQ(W().sensor.profile().firmwareVersion, 312);
}

// A hardware reply whose words are shifted by stray bytes, or that names a family no profile knows, is no
// identification: the same error as a wrong reply code, and no parameters are read from such a sensor.
class ImpossibleHardwareReply : public Identification,
                                public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ImpossibleHardwareReply, IsAnErrorAndNoParametersAreRead) {
    StartTool(GetParam());
    EXPECT_EQ(Status(), "Error reading HARDWARE-info!");
    const auto frames = sim_->receivedFrames();
    EXPECT_FALSE(std::any_of(frames.begin(), frames.end(), [](const Bytes& f) { return f[3] == 0x02; }));
}

// The first case spoils word 0 of the reply; the second leaves the words in place and names an
// unknown family.
INSTANTIATE_TEST_SUITE_P(Replies, ImpossibleHardwareReply,
                         testing::Values(std::vector<std::string>{"--hw-word", "0=4660"},
                                         std::vector<std::string>{"--family", "2560"}));

TEST_F(Identification, FrameZeroReadAndFrameOneTimedOutKeepsTheOldFrameOneAndTheControls) {
    replyTimeout_ = 0.3;
    // Answers: echo, firmware text, hardware information, PARA0; then silence.
    StartTool({"--stop-after", "4", "--param", "ram:0:6=700", "--param", "ram:1:0=55"});
    // The missing PARA1 does not replace the identification text during start-up. The single read
    // at the end of the test does report its time-out.
    EXPECT_EQ(Status(), "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(W().sensor.params().para0.teachValue, 700) << "the new PARA0 is kept";
    EXPECT_EQ(W().sensor.params().para1.videoThdFix, 40) << "the old PARA1 stays";
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().videoThresholdSlider), 40) << "the controls are not refreshed";
    W().sensor.setReplyTimeout(0.1); // the sensor stays silent now: any time-out serves
    Await(FetchParameterFrameFromSensor(W(), MEMORY_RAM, 1));
    EXPECT_EQ(Status(), "Timeout-RS-232...");
}

TEST_F(Identification, RunReplyWhileAFrameIsAwaitedDoesNotCompleteTheRead) {
    replyTimeout_ = 0.3;
    StartTool({"--run-reply-to-read", "--param", "ram:0:6=700"});
    // The sensor's RAM holds 700, so the unchanged 512 shows that the reads during start-up were
    // not satisfied by the run reply either.
    EXPECT_EQ(W().sensor.params().para0.teachValue, 512);
    W().sensor.setReplyTimeout(0.15); // the run reply comes within milliseconds
    const double start = tk::Timer();
    Await(FetchParameterFrameFromSensor(W(), MEMORY_RAM, 0));
    EXPECT_GT(tk::Timer() - start, 0.15) << "the run reply did not end the wait";
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    EXPECT_EQ(W().sensor.params().para0.teachValue, 512);
}

// A parameter read takes an answer with the sync word in word 0 or word 1 or the command's echo in word 1;
// an answer with none of them is not stored, and the read waits on to its time-out as for no answer.
TEST_F(Identification, ParameterReplyIsTakenBySyncWordInWordZeroOrOneOrByTheEcho) {
    struct Case {
        const char* name;
        int word0; // -1: the sync word
        int word1; // -1: the command's code
        bool taken;
    };
    const Case cases[] = {
        {"another word 1 beside the sync word", -1, 0, true},
        {"sync word in word 1", 0, 0x00AA, true},
        {"echo without the sync word", 0x1234, -1, true},
        {"neither sync word nor echo", 0x1234, 7, false},
    };
    // Start-up runs with ordinary replies; the altered words are switched on afterwards, case by
    // case, through the control channel.
    StartTool({"--param", "ram:0:6=700"});
    W().sensor.setReplyTimeout(0.2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim_->control("read-reply-word0 " + std::to_string(c.word0)));
        ASSERT_TRUE(sim_->control("read-reply-word1 " + std::to_string(c.word1)));
        // Puts a value in the tool's copy that the sensor does not hold. Afterwards 700 can only
        // come from this read, and 1 means that the answer was not stored.
        EditParameters([&](params::ParameterSet& s) { s.para0.teachValue = 1; });
        const double start = tk::Timer();
        Await(FetchParameterFrameFromSensor(W(), MEMORY_RAM, 0));
        EXPECT_EQ(W().sensor.params().para0.teachValue, c.taken ? 700 : 1);
        EXPECT_EQ(Status(), c.taken ? "Parameter-frame received! - Line Ok!" : "Timeout-RS-232...");
        if (!c.taken) {
            EXPECT_GT(tk::Timer() - start, 0.2) << "the rejected answer did not end the wait";
        }
    }
}

TEST_F(Identification, WriteThenReadBackFromEeprom) {
    StartTool();
    EditParameters([&](params::ParameterSet& s) { s.para0.power = 777; });
    EditParameters([&](params::ParameterSet& s) { s.para1.umSlope = 0x12345678; });
    // Start-up has sent requests of its own. Marking the log here lets the frames below be counted
    // and indexed from the first write.
    sim_->markLog();
    Await(WriteBothFramesToSensor(W(), MEMORY_EEPROM, 0.1));
    EXPECT_EQ(Status(), "Read back: the sensor holds what was sent - Line Ok!");
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 4u) << "both frames written, then both read back";
    EXPECT_EQ(frames[2][3], frame::CMD_READ_EEPROM);
    EXPECT_EQ(frames[3][3], frame::CMD_READ_EEPROM);
    // Frames 0 and 1 are the writes. Command 0x0003 with index 1 makes this one the PARA1 write to
    // EEPROM.
    EXPECT_EQ(Bytes(frames[1].begin(), frames[1].begin() + 6), (Bytes{0x00, 0x55, 0x00, 0x03, 0x00, 0x01}));
    // Byte 28 is 6 header bytes plus 11 words of 2 bytes, so um-Slope fills words 11 and 12.
    // Within each word the high byte comes first: 0x5678, then 0x1234.
    EXPECT_EQ(Bytes(frames[1].begin() + 28, frames[1].begin() + 32), (Bytes{0x56, 0x78, 0x12, 0x34}))
        << "um-Slope travels low half first";
    // Overwrites the tool's copy of both values, so that the checks after the read can pass only
    // with what the EEPROM returned.
    EditParameters([&](params::ParameterSet& s) { s.para0.power = 1; });
    EditParameters([&](params::ParameterSet& s) { s.para1.umSlope = 1; });
    Await(ReadBothFramesFromSensor(W(), MEMORY_EEPROM, 0.1));
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(W().sensor.params().para0.power, 777);
    EXPECT_EQ(W().sensor.params().para1.umSlope, 0x12345678u);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerSlider), 777);
}

TEST_F(Identification, SlopeConversionTruncatesAndRefusesWhatDoesNotFit) {
    // The result is um times 1024 with the fraction cut off: 9.99 gives 10229.76 and so 10229. The
    // largest value that fits is 4294967295 / 1024 = 4194303.9990234375; 4194304.0 would need 2^32
    // and is refused, as are negative values. The range has to be checked before the cast, because
    // converting a double that does not fit into an unsigned integer is undefined in C++.
    const std::pair<double, std::optional<std::uint32_t>> cases[] = {{2.5, 2560u},
                                                                     {0.0009, 0u},
                                                                     {9.99, 10229u},
                                                                     {1.0, 1024u},
                                                                     {4194303.9990234375, 4294967295u},
                                                                     {4194303.999, 4294967294u},
                                                                     {4194304.0, std::nullopt},
                                                                     {-0.5, std::nullopt},
                                                                     {1e300, std::nullopt}};
    for (auto [um, slope] : cases)
        EXPECT_EQ(SlopeFromMicrometres(um), slope) << um;
}

} // namespace

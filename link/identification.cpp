/*
 * Finds out which sensor is on the line: an echo, the firmware text, then the hardware
 * information, where the echo and the text each have to succeed before the next read. The steps
 * hand results on through gLink and gProfile as well as through return values, so their order
 * matters. The outcome decides whether the panel controls that talk to the sensor are usable and
 * what the status line shows.
 */
#include "identification.h"

#include "app/shell_state.h"
#include "app/status.h"
#include "app/toolkit.h"
#include "display/video_mode.h"
#include "display/video_state.h"
#include "link/connect_dialog.h"
#include "link/link_state.h"
#include "link/sensor_port.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "params/param_state.h"
#include "params/parameter_transfer.h"
#include "profiles/hardware_info.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <cstring>

namespace {

// Serves twice: as the count the firmware read waits for and as the cap on the text it keeps.
constexpr int kFirmwareTextBytes = 72;

// Searching backwards from position 0 can match only at the start; a text shorter than the prefix
// gives false.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

void SetSensorControlsDimmed(int flag) {
    const bool dim = flag >= 1;
    gShell.sensorControlsDimmed = dim;
    for (int ctrl :
         {MAINPANEL_BTNRun, MAINPANEL_BTNVideo, MAINPANEL_BTNSend, MAINPANEL_BTNGet, MAINPANEL_ButtonReset})
        tk::SetCtrlDimmed(gShell.mainPanel, ctrl, dim);
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_ButtonTeach, dim);
}

int EchoCheck(int port) {
    LoadFrameWords(0);
    const int result = RunTransaction({.command = frame::CMD_ECHO, .argument = 0, .awaited = kAnyReply});
    // Stays 0 when a reply came whose status is not REPLY_GENERIC; the status text is then left
    // unchanged here.
    int echo = 0;
    if (result != 1) {
        SetStatusText("Timeout-RS-232...");
        echo = -1;
    } else if (gLink.replyStatus == frame::REPLY_GENERIC) {
        gLink.frameWords[0] = frame::WordAt(gLink.replyFrame, 0);
        gLink.frameWords[1] = frame::WordAt(gLink.replyFrame, 1);
        // Either of the first two words may hold the sync word, so a reply displaced by one word
        // still passes.
        const bool sync = gLink.frameWords[0] == frame::kSyncWord || gLink.frameWords[1] == frame::kSyncWord;
        SetStatusText(sync ? "Echo Check - Line Ok!" : "read error - not sync byte 0xAA!");
        echo = sync ? 1 : 0;
    }
    (void)port;
    ShowStatusTextBoth();
    return echo;
}

int ReadFirmwareInfo() {
    const int port = gLink.portNumber;
    // The text is no frame: without the receive handler no 36-byte piece of it is decoded.
    serial::InstallReceiveHandler(port, nullptr, 0);
    // Bytes left from earlier traffic would otherwise count towards the 72 awaited and end up in
    // the text.
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
    gParams.set.commandWord = frame::CMD_FIRMWARE_INFO;
    gParams.set.argumentWord = 0;
    BuildCommandFrame(frame::CMD_FIRMWARE_INFO, 0, gLink.frameWords);
    WriteCommandFrame();
    SetStatusText("Waiting for firmware info ...");
    ShowStatusTextBoth();
    WaitUntil([port] { return serial::GetInQLen(port) >= kFirmwareTextBytes; }, kReplyTimeout);
    // Counted again, because the wait also ends on time-out. With 80 bytes waiting, 80 is the
    // count returned, while the text keeps at most 72.
    const int waiting = serial::GetInQLen(port);
    const int got = serial::ComRd(port, gLink.replyFrame, waiting);
    const auto* text = reinterpret_cast<const char*>(gLink.replyFrame);
    // A negative read count becomes 0 and gives an empty text; a zero byte ends the text early.
    const std::size_t length =
        std::min<std::size_t>(strnlen(text, static_cast<std::size_t>(std::max(got, 0))), kFirmwareTextBytes);
    gLink.firmwareInfo.assign(text, length);
    SetStatusText(gLink.firmwareInfo);
    ConfigureSensorLine(port);
    gLink.replyStatus = frame::REPLY_NONE;
    return waiting;
}

// A result of 1 does not mean the sensor is supported: a firmware text with another prefix returns
// the echo's 1 with the controls dimmed.
int IdentifySensor(int port) {
    SendDummyFrame(port);
    tk::Delay(0.05);
    int result = EchoCheck(port);
    if (result != 1) {
        OpenConnectDialogAfterFailedEcho();
        SetSensorControlsDimmed(1);
        ShowStatusTextBoth();
        return result;
    }
    tk::Delay(0.05);
    if (ReadFirmwareInfo() < kFirmwareTextBytes) {
        SetStatusText("Error reading firmware-info!");
        ShowStatusTextBoth();
        return result;
    }
    const std::string& info = gLink.firmwareInfo;
    if (StartsWith(info, "KORVA-QZ") || StartsWith(info, "KORVA-DUO")) {
        SetSensorControlsDimmed(0);
    } else {
        SetSensorControlsDimmed(1);
        if (StartsWith(info, "KORVA-MX"))
            tk::MessagePopup("Attention !!!",
                             "Incompatible hardware detected!\nPlease use KORVA-MX-Vador software version!");
        else if (StartsWith(info, "KORVA-PY"))
            tk::MessagePopup("Attention !!!",
                             "Incompatible hardware detected!\nPlease use KORVA-PY-Vador software version!");
        ShowStatusTextBoth();
        return result;
    }
    tk::Delay(0.05);
    result = ReadHardwareInfo();
    const std::uint16_t firmware = gProfile.firmwareVersion;
    // A failed read is tested first, so the version is judged only after a successful one. It
    // counts hundredths: 310 to 318 are accepted, 305 falls to the older branch and 319 to the
    // newer.
    if (result == 0) {
        SetStatusText("Error reading HARDWARE-info!");
    } else if (firmware >= 310 && firmware <= 318) {
        tk::Delay(0.05);
        ReadParameterFrame(MEMORY_RAM, 0);
        tk::Delay(0.05);
        ReadParameterFrame(MEMORY_RAM, 1);
        SetStatusText(gLink.firmwareInfo);
        VideoRefresh();
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    } else if (firmware < 310) {
        tk::MessagePopup("Attention !!!",
                         "Incompatible or older firmware detected!\nPlease use KORVA-QZ-Vador "
                         "software version 1.x or 2.x !");
        SetStatusText("Please use KORVA-QZ-Vador Version 1.x or 2.x !");
        SetSensorControlsDimmed(1);
    } else {
        tk::MessagePopup("Attention !!!",
                         "Incompatible or newer firmware detected!\nPlease use KORVA-QZ-Vador "
                         "software version > 3.18!");
        SetStatusText("Please use KORVA-QZ-Vador Version > 3.18 !");
        SetSensorControlsDimmed(1);
    }
    ShowStatusTextBoth();
    return result;
}

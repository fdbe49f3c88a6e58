#include "gui/recorder/data_recorder.h"

#include "core/record_file_writer.h"
#include "core/recorder_file.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/measurement_state.h"
#include "gui/params/param_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/recorder/recorder_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/user_paths.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/serial_port.h"
#include "ui/panel_ids.h"

#include <QDateTime>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>

RecorderState gRecorder;

void ResetRecorderState() {
    gRecorder = RecorderState{};
}

namespace {

constexpr std::uint32_t kBoxGreen = 0x008000;
constexpr std::uint32_t kBoxGrey = 0xE0E0E0;
constexpr std::uint32_t kBoxRed = 0xFF0000;
constexpr std::uint32_t kTextWhite = 0xFFFFFF;
constexpr std::uint32_t kTextBlue = 0x0000FF;

int RecPanel() {
    return gShell.recorderPanel;
}

void ShowBox(const std::string& text) {
    tk::SetCtrlString(RecPanel(), RECPANEL_RecorderStatusBox, text);
}

void PaintBox(std::uint32_t background, std::uint32_t text, bool bold) {
    tk::SetCtrlColor(RecPanel(), RECPANEL_RecorderStatusBox, background);
    tk::SetCtrlTextColor(RecPanel(), RECPANEL_RecorderStatusBox, text);
    tk::SetCtrlBold(RecPanel(), RECPANEL_RecorderStatusBox, bold);
}

void ShowFileError(const recorder::FileError& error) {
    PaintBox(kBoxRed, kTextWhite, true);
    ShowBox(recorder::FileErrorBoxText(error));
    ShowStatusLine(recorder::FileErrorStatusText(error));
}

// The buttons that would start another use of the line; the file choice, which must not delete or replace
// the file being written; the transfer-mode selector, whose rules would enable START and the file choice
// again (the recording keeps the mode it started with).
void DimDuringRecording() {
    ApplySensorControls(rules::Activity::Recording);
    for (int ctrl : {RECPANEL_CBTNStartRecord, RECPANEL_PICBTNrecfile, RECPANEL_DROPrs232mode})
        tk::SetCtrlDimmed(RecPanel(), ctrl, true);
}

// RUN, VIDEO and TEACH as the connection allows, START enabled again; the file choice and the mode selector
// as they were.
void EnableAfterRecording(bool fileChoiceDimmed, bool modeDimmed) {
    ApplySensorControls();
    tk::SetCtrlDimmed(RecPanel(), RECPANEL_CBTNStartRecord, false);
    tk::SetCtrlDimmed(RecPanel(), RECPANEL_PICBTNrecfile, fileChoiceDimmed);
    tk::SetCtrlDimmed(RecPanel(), RECPANEL_DROPrs232mode, modeDimmed);
}

void EnableRecordingFields() {
    for (int ctrl : {RECPANEL_Date, RECPANEL_Time, RECPANEL_SampleCounter, RECPANEL_DurationDays,
                     RECPANEL_DurationHours, RECPANEL_DurationMinutes, RECPANEL_DurationSeconds})
        tk::SetCtrlDimmed(RecPanel(), ctrl, false);
}

struct Recording {
    recorder::RecordFileWriter file;
    std::uint16_t mode = 0;
    recorder::RecordingPlan plan;
    bool widthLine = false;
    double t0 = 0.0;
    double tLast = 0.0;
    recorder::FileError fileError;
};

// Until its first sample a recording shows what it waits for, never the last recording's outcome: a
// triggered one waits for the trigger, the others clear the line.
void ShowStatusAtStart(std::uint16_t mode) {
    ShowStatusLine(mode == 1 ? Text(Msg::WaitingForTrigger) : "");
}

void ShowSlotText(std::uint16_t mode) {
    switch (mode) {
    case 0:
        ShowBox(Text(Msg::RecorderLineBusyBox));
        break;
    case 1:
        ShowBox(Text(Msg::WaitingForTrigger));
        break;
    case 2:
        ShowBox(Text(Msg::RecordingNotPossibleBox));
        break;
    default:
        break;
    }
}

// The longest the recording waits between two looks at the shared stop flag, which other parts of the
// window set without waking it.
constexpr double kStopLookSeconds = 0.1;
// How often the end of a recording looks whether the dummy frame of its STOP has gone out.
constexpr double kStopFrameLookSeconds = 0.005;

// A sample becomes the current measurement and one line of the file. The line reaches the system in one
// write before the counter shows it, so whatever the counter shows is in the file.
void TakeSample(Recording& r, const recorder::RecordSample& s) {
    gMeasurement.measValue = s.measValue;
    gMeasurement.leftEdge = s.leftEdge;
    gMeasurement.rightEdge = s.rightEdge;
    gMeasurement.measLength = s.measLength;
    gMeasurement.edgeCount = s.edgeCount;
    ShowMeasurement();
    ShowBox(Text(Msg::AppendingBox));
    if (!r.file.Append(recorder::SampleLine(s, r.widthLine))) {
        r.fileError = r.file.LastError();
        gRecorder.outcome = OUTCOME_FILE_ERROR;
        return;
    }
    ++gRecorder.samplesTaken;
    tk::SetCtrlInt(RecPanel(), RECPANEL_SampleCounter, gRecorder.samplesTaken);
    ShowStatusLine(RecorderActiveText(gRecorder.samplesTaken));
}

// The static mode's slot: one CMD_RECORD. A record reply is a sample, any other reply none; a stop that
// ended the wait is no time-out.
QCoro::Task<> RequestSample(Recording& r) {
    sensorlink::SensorLink* link = SensorLinkInUse();
    const sensorlink::Outcome<sensorlink::ReplyWords> reply =
        link ? co_await link->recordRequest(gParams.set)
             : sensorlink::Outcome<sensorlink::ReplyWords>{sensorlink::Status::PortLost, {}};
    switch (reply.status) {
    case sensorlink::Status::Ok:
        TakeSample(r, recorder::DecodeRecordWords(reply.value.data()));
        break;
    case sensorlink::Status::TimedOut:
    case sensorlink::Status::PortLost:
        if (gLink.stopRequest == 0) {
            ShowStatusLine(Text(Msg::LineTimeout));
            gRecorder.outcome = OUTCOME_TIMEOUT;
        }
        break;
    case sensorlink::Status::WrongReply:
    case sensorlink::Status::Stopped:
        break;
    }
}

// The triggered and 3-byte modes' slot: the record frame the sensor sent by itself, if one came since
// the last slot (the last one decoded).
QCoro::Task<> TakeSentSample(Recording& r) {
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (!link)
        co_return;
    // After a stop request the output may hold the stop button's dummy frame: it is left to go out.
    const auto taken = co_await link->takeSentRecord(gLink.stopRequest == 0);
    if (taken.ok() && taken.value)
        TakeSample(r, recorder::DecodeRecordWords(taken.value->data()));
}

// Waits until the next sample slot or the next whole second of the elapsed time, whichever comes first,
// and at most kStopLookSeconds. A slot that is already due gets one pass of the event loop.
QCoro::Task<> WaitForNextPass(const Recording& r) {
    const double now = tk::Timer();
    const double elapsed = now - r.t0;
    const double toSlot = r.tLast + r.plan.increment - now;
    const double toSecond = std::floor(elapsed) + 1.0 - elapsed;
    const double wait = std::min(std::min(toSlot, toSecond), kStopLookSeconds);
    co_await SleepFor(wait);
}

// Runs until the recording has an outcome: the count reached, a stop (the shared flag, set by the
// recorder's STOP or any other operation that ends the live modes), a time-out or a file failure.
QCoro::Task<> RecordingLoop(Recording& r) {
    for (;;) {
        if (gRecorder.outcome == 0 && gLink.stopRequest != 0)
            gRecorder.outcome = OUTCOME_STOPPED;
        if (gRecorder.outcome != 0)
            co_return;
        if (tk::Timer() - r.tLast >= r.plan.increment) {
            r.tLast = tk::Timer();
            ShowSlotText(r.mode);
            if (r.mode == 0)
                co_await RequestSample(r);
            else
                co_await TakeSentSample(r);
        }
        ShowDuration(static_cast<std::int32_t>(tk::Timer() - r.t0));
        // The count reached completes the recording, also when a stop came with the last sample; a time-out
        // or a file failure keeps its outcome.
        if (gRecorder.samplesTaken >= r.plan.sampleCount && gRecorder.outcome == 0)
            gRecorder.outcome = OUTCOME_COMPLETED;
        if (gRecorder.outcome == 0 && gLink.stopRequest == 0)
            co_await WaitForNextPass(r);
    }
}

void ShowOutcome(int outcome, const recorder::FileError& fileError) {
    switch (outcome) {
    case OUTCOME_COMPLETED:
        PaintBox(kBoxGrey, kTextBlue, false);
        ShowBox(Text(Msg::RecorderCompletedBox));
        ShowStatusLine(Text(Msg::RecorderCompleted));
        break;
    case OUTCOME_TIMEOUT:
        PaintBox(kBoxRed, kTextWhite, true);
        ShowBox(Text(Msg::RecorderTimeoutBox));
        ShowStatusLine(Text(Msg::RecorderTimeout));
        break;
    case OUTCOME_STOPPED:
        PaintBox(kBoxRed, kTextWhite, true);
        ShowBox(Text(Msg::RecorderStoppedBox));
        // A lost port has said so on the status line; that text stays.
        if (serial::IsOpen(gLink.portNumber))
            ShowStatusLine(Text(Msg::RecorderStopped));
        break;
    case OUTCOME_FILE_ERROR:
        ShowFileError(fileError);
        break;
    default:
        break;
    }
}

std::string CurrentDate(const QDateTime& t) {
    return recorder::DateText(t.date().year(), t.date().month(), t.date().day());
}

std::string CurrentTime(const QDateTime& t) {
    return recorder::TimeText(t.time().hour(), t.time().minute(), t.time().second());
}

} // namespace

void ShowDuration(std::int32_t seconds) {
    const recorder::Duration d = recorder::SplitDuration(seconds);
    tk::SetCtrlInt(RecPanel(), RECPANEL_DurationDays, d.days);
    tk::SetCtrlInt(RecPanel(), RECPANEL_DurationHours, d.hours);
    tk::SetCtrlInt(RecPanel(), RECPANEL_DurationMinutes, d.minutes);
    tk::SetCtrlInt(RecPanel(), RECPANEL_DurationSeconds, d.seconds);
}

QCoro::Task<> RecordData() {
    if (gRecorder.recording)
        co_return;
    // Inside a raw block read no request of a recording would see its reply.
    if (sensorlink::SensorLink* link = SensorLinkInUse(); link && link->readingRaw()) {
        ShowStatusLine(Text(Msg::RecorderLineBusy));
        co_return;
    }
    // Without a sensor the recording would only leave a header in place of the old file.
    if (!SensorLineUp()) {
        ShowStatusLine(kNoSensorText);
        co_return;
    }
    const std::string path = gShell.recorderFilePath;
    if (recorder::FileExists(path)) {
        // A Yes given when this file was chosen stands for this start: the question is not asked twice.
        const bool confirmed = gRecorder.overwriteConfirmedPath == path;
        if (!confirmed &&
            !tk::ConfirmPopup(Text(Msg::AttentionCapsSpacedTitle), Text(Msg::RecorderFileExists)))
            co_return;
        recorder::FileError error;
        if (!recorder::DeleteFile(path, &error)) {
            ShowFileError(error);
            co_return;
        }
    }

    Recording r;
    const int rec = RecPanel();
    r.mode = tk::GetCtrlU16(rec, RECPANEL_DROPrs232mode);
    const double increment = tk::GetCtrlDouble(rec, RECPANEL_NUMinctime);
    const std::uint16_t sampleCount = tk::GetCtrlU16(rec, RECPANEL_NUMsample);
    const QDateTime now = QDateTime::currentDateTime();
    const recorder::HeaderInfo header{CurrentDate(now),
                                      CurrentTime(now),
                                      r.mode,
                                      increment,
                                      sampleCount,
                                      gParams.set.para1.umSlope,
                                      gParams.set.para1.umSlopeWidth};
    // Beyond a file-size limit a write is to fail and be reported, not to end the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // A file that cannot be made or take its header refuses the recording before anything is dimmed.
    if (!r.file.Create(path) || !r.file.Append(recorder::HeaderText(header))) {
        ShowFileError(r.file.LastError());
        co_return;
    }

    gRecorder.recording = true;
    gRecorder.samplesTaken = 0;
    gRecorder.outcome = 0;
    gRecorder.overwriteConfirmedPath.clear(); // the file now holds this recording
    const bool fileChoiceDimmed = tk::IsCtrlDimmed(rec, RECPANEL_PICBTNrecfile);
    const bool modeDimmed = tk::IsCtrlDimmed(rec, RECPANEL_DROPrs232mode);
    DimDuringRecording();
    PaintBox(kBoxGreen, kTextWhite, true);
    EnableRecordingFields();
    tk::SetCtrlString(rec, RECPANEL_Date, header.date);
    tk::SetCtrlString(rec, RECPANEL_Time, header.time);
    tk::SetCtrlInt(rec, RECPANEL_SampleCounter, 0);
    // Of the frames the sensor sends by itself none that came before the start counts. In the static mode
    // every request flushes the line itself.
    if (r.mode != 0)
        if (sensorlink::SensorLink* link = SensorLinkInUse())
            co_await link->forgetSentRecords();
    r.plan = recorder::PlanFor(r.mode, increment, sampleCount);
    r.widthLine = recorder::IsWidthLine(gProfile.modelCode);
    r.t0 = r.tLast = tk::Timer();
    gLink.stopRequest = 0;
    ShowStatusAtStart(r.mode);

    co_await RecordingLoop(r);

    if (!r.file.Close() && gRecorder.outcome != OUTCOME_FILE_ERROR) {
        gRecorder.outcome = OUTCOME_FILE_ERROR;
        r.fileError = r.file.LastError();
    }
    // The stop's dummy frame goes out, and says so, before the outcome is shown.
    while (gRecorder.stopFramesPending > 0)
        co_await SleepFor(kStopFrameLookSeconds);
    gLink.stopRequest = 1; // no live mode runs
    EnableAfterRecording(fileChoiceDimmed, modeDimmed);
    ShowOutcome(gRecorder.outcome, r.fileError);
    gRecorder.recording = false;
}

namespace {

void StartRecording() {
    StartOperation(RecordData());
}

// The dummy frame of STOP. A sample request still waiting keeps the line until its reply or its time-out,
// so that an answered sample still reaches the file; the frame goes out right after it.
QCoro::Task<> SendStopFrame() {
    ++gRecorder.stopFramesPending;
    sensorlink::SensorLink* link = SensorLinkInUse();
    const bool written = link && (co_await link->sendDummyFrame()).ok();
    ShowLinkNotice(Notice::Text, Text(written ? Msg::DummyByteWritten : Msg::DummyByteNotWritten));
    --gRecorder.stopFramesPending;
}

void StopOnPress() {
    gLink.stopRequest = 1;
    StartOperation(SendStopFrame());
}

void StopOnRelease() {
    gLink.stopRequest = 1;
    ApplySensorControls();
    // While a recording still ends (a reply it waits for), START stays dimmed: that recording re-enables it.
    if (!gRecorder.recording)
        tk::SetCtrlDimmed(RecPanel(), RECPANEL_CBTNStartRecord, false);
}

// "No" keeps the former path, so that the box always names the file the next recording writes.
void ChooseRecorderFile() {
    if (gRecorder.recording)
        return;
    std::string chosen;
    if (!tk::FileSelectPopup(DefaultDataDirectory(), "RECORD.DAT", "*.dat", Text(Msg::RecorderFileTitle),
                             true, &chosen))
        return;
    const std::string path = recorder::WithRecorderExtension(chosen);
    // Yes only marks the file for replacing: it goes when a recording starts into it, so that choosing
    // another file or never starting keeps the old data.
    const bool exists = recorder::FileExists(path);
    if (exists && !tk::ConfirmPopup(Text(Msg::AttentionCapsTitle), Text(Msg::OutputFileExists)))
        return;
    gRecorder.overwriteConfirmedPath = exists ? path : std::string();
    gShell.recorderFilePath = path;
    tk::SetCtrlString(RecPanel(), RECPANEL_FileName, path);
    tk::SetCtrlTooltip(RecPanel(), RECPANEL_FileName, path); // a long path shows whole here
}

void PreviewAfterCountChange() {
    const int rec = RecPanel();
    if (auto s = recorder::PreviewAfterCountChange(tk::GetCtrlU16(rec, RECPANEL_NUMsample),
                                                   tk::GetCtrlDouble(rec, RECPANEL_NUMinctime)))
        ShowDuration(*s);
}

void PreviewAfterIncrementChange() {
    const int rec = RecPanel();
    const double increment = tk::GetCtrlDouble(rec, RECPANEL_NUMinctime);
    if (auto s = recorder::PreviewAfterIncrementChange(tk::GetCtrlU16(rec, RECPANEL_NUMsample), increment))
        ShowDuration(*s);
    if (increment == static_cast<double>(gRecorder.serviceCode)) {
        const int calib = gShell.calibPanel;
        tk::SetCtrlVisible(calib, CALPANEL_WriteXFLASH, true);
        tk::SetCtrlDimmed(calib, CALPANEL_WriteXFLASH, false);
        tk::SetCtrlDimmed(calib, CALPANEL_Slope, false);
    }
}

} // namespace

int CC_CBTNStartRecord(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &StartRecording});
}

int CC_PICBTNStopRecord(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &StopOnRelease, .leftClick = &StopOnPress});
}

int CC_PICBTNrecfile(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &ChooseRecorderFile});
}

int CC_NUMsample(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.valueChanged = &PreviewAfterCountChange});
}

int CC_NUMinctime(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.valueChanged = &PreviewAfterIncrementChange});
}

void RegisterRecorderCallbacks() {
    tk::RegisterCallback("CC_CBTNStartRecord", &CC_CBTNStartRecord);
    tk::RegisterCallback("CC_PICBTNStopRecord", &CC_PICBTNStopRecord);
    tk::RegisterCallback("CC_PICBTNrecfile", &CC_PICBTNrecfile);
    tk::RegisterCallback("CC_NUMsample", &CC_NUMsample);
    tk::RegisterCallback("CC_NUMinctime", &CC_NUMinctime);
}

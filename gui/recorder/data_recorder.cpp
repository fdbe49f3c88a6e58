#include "gui/recorder/data_recorder.h"
#include "gui/window/window.h"

#include "core/record_file_writer.h"
#include "core/recorder_file.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/recorder/recorder_view.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/param_state.h"
#include "gui/window/recorder_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/user_paths.h"
#include "gui/window/window_operations.h"
#include "model/live_loops.h"
#include "model/recording.h"
#include "model/sleep.h"

#include <QDateTime>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

RecorderView& Page(Window& w) {
    return RecorderViewOf(w);
}

void ShowFileError(Window& w, const recorder::FileError& error) {
    Page(w).paintBox(RecorderView::BoxStyle::Failed);
    Page(w).showBox(recorder::FileErrorBoxText(error));
    ShowStatusLine(w, recorder::FileErrorStatusText(error));
}

struct Recording {
    recorder::RecordFileWriter file;
    std::uint16_t mode = 0;
    recorder::RecordingPlan plan;
    bool widthLine = false;
    recorder::FileError fileError;
};

// Until its first sample a recording shows what it waits for, never the last recording's outcome: a
// triggered one waits for the trigger, the others clear the line.
void ShowStatusAtStart(Window& w, std::uint16_t mode) {
    ShowStatusLine(w, mode == 1 ? Text(Msg::WaitingForTrigger) : "");
}

void ShowSlotText(Window& w, std::uint16_t mode) {
    switch (mode) {
    case 0:
        Page(w).showBox(Text(Msg::RecorderLineBusyBox));
        break;
    case 1:
        Page(w).showBox(Text(Msg::WaitingForTrigger));
        break;
    case 2:
        Page(w).showBox(Text(Msg::RecordingNotPossibleBox));
        break;
    default:
        break;
    }
}

// How often the end of a recording looks whether the dummy frame of its STOP has gone out.
constexpr double kStopFrameLookSeconds = 0.005;

// A sample becomes the current measurement and one line of the file. The line reaches the system in one
// write before the counter shows it, so whatever the counter shows is in the file.
void TakeSample(Window& w, Recording& r, const recorder::RecordSample& s) {
    ShowMeasurement(w);
    Page(w).showBox(Text(Msg::AppendingBox));
    if (!r.file.Append(recorder::SampleLine(s, r.widthLine))) {
        r.fileError = r.file.LastError();
        w.recorder.outcome = OUTCOME_FILE_ERROR;
        return;
    }
    ++w.recorder.samplesTaken;
    Page(w).showSampleCount(w.recorder.samplesTaken);
    ShowStatusLine(w, RecorderActiveText(w.recorder.samplesTaken));
}

// Runs the model's recording until it has an outcome: the count reached, a stop (the live modes' stop,
// set by the recorder's STOP or any other operation that ends them), a time-out or a file failure.
QCoro::Task<> RecordingLoop(Window& w, Recording& r) {
    if (!w.sensor.lineOpen()) {
        w.recorder.outcome = OUTCOME_STOPPED;
        co_return;
    }
    const model::RecordPlan plan{.increment = std::chrono::duration<double>(r.plan.increment),
                                 .sampleCount = r.plan.sampleCount,
                                 .source = r.mode == 0 ? model::RecordSource::Requests
                                                       : model::RecordSource::SentBySensor,
                                 .firstSlotAtOnce = false};
    model::RecordHooks hooks;
    hooks.onSlot = [&w, &r] { ShowSlotText(w, r.mode); };
    hooks.onTick = [&w](std::chrono::duration<double> elapsed) {
        Page(w).showDuration(static_cast<std::int32_t>(elapsed.count()));
    };
    // The exchanges of SEND and GET keep together between two slots.
    hooks.turns = w.sensor.startLiveMode(true);
    const model::LoopEnd end = co_await w.sensor.recordSamples(
        plan,
        [&w, &r](const model::RecordedSample& s) {
            TakeSample(w, r, s.sample);
            return w.recorder.outcome == 0;
        },
        std::move(hooks));
    if (w.recorder.outcome != 0) // the file failed
        co_return;
    switch (end) {
    case model::LoopEnd::Done:
        w.recorder.outcome = OUTCOME_COMPLETED;
        break;
    case model::LoopEnd::TimedOut:
    case model::LoopEnd::PortLost:
        ShowStatusLine(w, Text(Msg::LineTimeout));
        w.recorder.outcome = OUTCOME_TIMEOUT;
        break;
    case model::LoopEnd::Stopped:
        w.recorder.outcome = OUTCOME_STOPPED;
        break;
    }
}

void ShowOutcome(Window& w, int outcome, const recorder::FileError& fileError) {
    switch (outcome) {
    case OUTCOME_COMPLETED:
        Page(w).paintBox(RecorderView::BoxStyle::Completed);
        Page(w).showBox(Text(Msg::RecorderCompletedBox));
        ShowStatusLine(w, Text(Msg::RecorderCompleted));
        break;
    case OUTCOME_TIMEOUT:
        Page(w).paintBox(RecorderView::BoxStyle::Failed);
        Page(w).showBox(Text(Msg::RecorderTimeoutBox));
        ShowStatusLine(w, Text(Msg::RecorderTimeout));
        break;
    case OUTCOME_STOPPED:
        Page(w).paintBox(RecorderView::BoxStyle::Failed);
        Page(w).showBox(Text(Msg::RecorderStoppedBox));
        // A lost port has said so on the status line; that text stays.
        if (w.sensor.portOpen())
            ShowStatusLine(w, Text(Msg::RecorderStopped));
        break;
    case OUTCOME_FILE_ERROR:
        ShowFileError(w, fileError);
        break;
    default:
        break;
    }
}

} // namespace

QCoro::Task<> RecordData(Window& w) {
    if (w.recorder.recording)
        co_return;
    // Inside a raw block read no request of a recording would see its reply.
    if (w.sensor.readingRaw()) {
        ShowStatusLine(w, Text(Msg::RecorderLineBusy));
        co_return;
    }
    // Without a sensor the recording would only leave a header in place of the old file.
    if (!SensorLineUp(w)) {
        ShowStatusLine(w, kNoSensorText);
        co_return;
    }
    const std::string path = w.shell.recorderFilePath;
    if (recorder::FileExists(path)) {
        // A Yes given when this file was chosen stands for this start: the question is not asked twice.
        bool confirmed = w.recorder.overwriteConfirmedPath == path;
        if (!confirmed)
            confirmed =
                co_await w.popups.confirm(Text(Msg::AttentionCapsSpacedTitle), Text(Msg::RecorderFileExists));
        if (!confirmed)
            co_return;
        recorder::FileError error;
        if (!recorder::DeleteFile(path, &error)) {
            ShowFileError(w, error);
            co_return;
        }
    }

    Recording r;
    r.mode = ShownModes(w).rs232Mode;
    const model::PreparedRecording prepared =
        model::PrepareRecording(r.mode, w.recorder.increment, w.recorder.sampleCount, w.sensor.params(),
                                w.sensor.profile().modelCode, QDateTime::currentDateTime());
    const recorder::HeaderInfo& header = prepared.header;
    // A file that cannot be made or take its header refuses the recording before anything is dimmed.
    if (!model::BeginRecordFile(r.file, path, header)) {
        ShowFileError(w, r.file.LastError());
        co_return;
    }

    w.recorder.recording = true;
    w.recorder.samplesTaken = 0;
    w.recorder.outcome = 0;
    w.recorder.overwriteConfirmedPath.clear(); // the file now holds this recording
    // Nothing else may start a use of the line while the recording runs.
    ApplySensorControls(w, rules::Activity::Recording);
    ApplyRecordingControls(w, true);
    Page(w).showRecordingStarted(header.date, header.time);
    // Of the frames the sensor sends by itself none that came before the start counts. In the static mode
    // every request flushes the line itself.
    if (r.mode != 0)
        co_await w.sensor.forgetSentRecords();
    r.plan = prepared.plan;
    r.widthLine = prepared.widthLine;
    ShowStatusAtStart(w, r.mode);

    co_await RecordingLoop(w, r);

    if (!r.file.Close() && w.recorder.outcome != OUTCOME_FILE_ERROR) {
        w.recorder.outcome = OUTCOME_FILE_ERROR;
        r.fileError = r.file.LastError();
    }
    // The stop's dummy frame goes out, and says so, before the outcome is shown.
    while (w.recorder.stopFramesPending > 0)
        co_await model::SleepFor(kStopFrameLookSeconds);
    w.sensor.stopLiveMode(); // no live mode runs
    ApplySensorControls(w);
    ApplyRecordingControls(w, false);
    ShowOutcome(w, w.recorder.outcome, r.fileError);
    w.recorder.recording = false;
}

void StartRecording(Window& w) {
    StartOperation(w, RecordData(w));
}

namespace {

// The dummy frame of STOP. A sample request still waiting keeps the line until its reply or its time-out,
// so that an answered sample still reaches the file; the frame goes out right after it.
QCoro::Task<> SendStopFrame(Window& w) {
    ++w.recorder.stopFramesPending;
    const sensorlink::Outcome<> sent = co_await w.sensor.sendDummyFrame();
    const bool written = sent.ok();
    ShowLinkNotice(w, Notice::Text, Text(written ? Msg::DummyByteWritten : Msg::DummyByteNotWritten));
    --w.recorder.stopFramesPending;
}

} // namespace

void StopRecordingOnPress(Window& w) {
    w.sensor.stopLiveMode();
    StartOperation(w, SendStopFrame(w));
}

void StopRecordingOnRelease(Window& w) {
    w.sensor.stopLiveMode();
    ApplySensorControls(w);
    // While a recording still ends (a reply it waits for), START stays dimmed: that recording re-enables it.
    if (!w.recorder.recording)
        EnableRecordingStart(w);
}

namespace {

// "No" keeps the former path, so that the box always names the file the next recording writes.
QCoro::Task<> ChooseRecorderFile(Window& w) {
    if (w.recorder.recording)
        co_return;
    const std::optional<std::string> chosen = co_await w.popups.selectFile(
        DefaultDataDirectory(w), "RECORD.DAT", "*.dat", Text(Msg::RecorderFileTitle), true);
    // A recording started while the dialog was open keeps its file.
    if (!chosen || w.recorder.recording)
        co_return;
    const std::string path = recorder::WithRecorderExtension(*chosen);
    // Yes only marks the file for replacing: it goes when a recording starts into it, so that choosing
    // another file or never starting keeps the old data.
    const bool exists = recorder::FileExists(path);
    if (exists) {
        const bool replace =
            co_await w.popups.confirm(Text(Msg::AttentionCapsTitle), Text(Msg::OutputFileExists));
        if (!replace || w.recorder.recording)
            co_return;
    }
    w.recorder.overwriteConfirmedPath = exists ? path : std::string();
    w.shell.recorderFilePath = path;
    Page(w).showFile(path);
}

} // namespace

void StartChoosingRecorderFile(Window& w) {
    StartOperation(w, ChooseRecorderFile(w));
}

#include "gui/params/parameter_controls.h"
#include "gui/window/window.h"

#include "core/parameter_bounds.h"
#include "core/parameter_file.h"
#include "core/status_texts.h"
#include "gui/display/run_mode.h"
#include "gui/params/help_texts.h"
#include "gui/params/parameter_compare.h"
#include "gui/params/parameter_transfer.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/memory_target.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/user_paths.h"
#include "gui/window/version.h"
#include "gui/window/window_operations.h"
#include "model/user_folders.h"

#include <QFileInfo>

#include <chrono>
#include <optional>

// ---- evaluation window --------------------------------------------------------------------------------

namespace {

// The evaluation window's begin or end as the user entered it: the number is corrected into the profile's
// window and kept, and the graph's cursor follows it.
void EvalEdgeEntered(Window& w, std::uint16_t params::Para0::*field, int cursor,
                     std::optional<std::uint16_t> (*bound)(std::uint16_t, std::uint16_t, std::uint16_t)) {
    std::uint16_t v = ShownWord(w, params::P0(field));
    if (auto bounded = bound(v, w.sensor.profile().evalWindowMin, w.sensor.profile().evalWindowMax)) {
        v = *bounded;
        w.sensor.editParameters([&](params::ParameterSet& set) { set.para0.*field = v; });
    }
    ShowParameter(w, params::P0(field), v);
    tk::SetGraphCursor(MainForm(w).evaluationGraph, cursor, v, 1.0);
}

} // namespace

void EvalBeginEntered(Window& w) {
    EvalEdgeEntered(w, &params::Para0::evalBegin, 2, &params::BoundEvalBegin);
}

void EvalEndEntered(Window& w) {
    EvalEdgeEntered(w, &params::Para0::evalEnd, 3, &params::BoundEvalEnd);
}

// ---- SEND and GET -------------------------------------------------------------------------------------

namespace {

// Parameter-file dialogs open in the folder of the file last chosen, at first in the default data folder.
QCoro::Task<std::optional<std::string>> ChooseParameterFile(Window& w, std::string title, bool save) {
    const std::string folder =
        w.params.parameterFileFolder.empty() ? DefaultDataDirectory(w) : w.params.parameterFileFolder;
    std::optional<std::string> path =
        co_await w.popups.selectFile(folder, "KORVA-PARA.ini", "*.ini", title, save);
    if (path)
        w.params.parameterFileFolder = QFileInfo(QString::fromStdString(*path)).absolutePath().toStdString();
    co_return path;
}

std::chrono::sys_seconds Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// The source section of a file the window writes at `time` from `memory`.
params::ParameterFileSource WindowSource(Window& w, const char* memory, std::chrono::sys_seconds time) {
    return model::FileSource(w.sensor, memory, "KORVA-QZ-Vador " KORVA_VERSION, time);
}

// `shownBefore` is the StatusLine's text before SEND: a cancelled dialog puts it back and reports nothing.
QCoro::Task<> SendToFile(Window& w, std::string shownBefore) {
    if (!CollectParameters(w))
        co_return;
    const std::optional<std::string> chosen =
        co_await ChooseParameterFile(w, Text(Msg::ParameterFileSaveTitle), true);
    if (!chosen) {
        ShowStatusLine(w, shownBefore);
        co_return;
    }
    std::string path = *chosen;
    // A name typed without an extension gets the parameter files' one.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += ".ini";
    if (QFileInfo::exists(QString::fromStdString(path))) {
        const bool replace =
            co_await w.popups.confirm(Text(Msg::AttentionCapsTitle), Text(Msg::ParameterFileExists));
        if (!replace) {
            ShowStatusLine(w, Text(Msg::ParametersNotSavedToFile));
            co_return;
        }
    }
    // The file names what the pages showed and the sensor they came from.
    const params::ParameterFileSource source = WindowSource(w, params::kSourcePages, Now());
    // A file that cannot be written is reported as such, and a new file says that it was saved.
    ShowStatusLine(w, params::SaveParameterFile(w.sensor.params(), source, path)
                          ? Text(Msg::ParametersSavedToFile)
                          : Text(Msg::ParametersFileSaveFailed));
}

constexpr double kPauseBetweenFrames = 0.1; // seconds between the two frames of SEND and GET

// SEND: both frames, the second after a pause, with no run request between them.
QCoro::Task<> SendBothFrames(Window& w, int target) {
    model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
    co_await WriteBothFramesToSensor(w, target, kPauseBetweenFrames);
}

// SEND to the EEPROM: what the sensor's EEPROM holds is read first (a live mode ends first, as for GET) and
// compared with what the pages show; only WRITE writes, and it writes exactly the set compared. Nothing is
// written while the comparison is open, and a port lost meanwhile closes it.
QCoro::Task<> CompareThenSendToEeprom(Window& w) {
    const params::ParameterSet toWrite = w.sensor.params();
    if (!w.sensor.liveModeStopped()) {
        w.sensor.stopLiveMode();
        co_await w.sensor.stop(sensorlink::StopSends::DummyFrame);
        co_await PauseFor(w, 0.05);
    }
    std::optional<params::ParameterSet> held;
    {
        model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
        held = co_await ReadEepromForCompare(w, kPauseBetweenFrames);
    }
    if (!held)
        co_return;
    const tk::CompareView view = CompareBeforeWriting(w, *held, toWrite);
    const bool write =
        co_await w.popups.compare(Text(Msg::CompareTitle), view, &w.sensor, SIGNAL(lineLost(QString)));
    if (!w.sensor.lineOpen())
        co_return; // the loss is on the StatusLine already
    if (!write) {
        ShowStatusLine(w, Text(Msg::NothingWrittenToEeprom));
        co_return;
    }
    // What the EEPROM held is kept before it is overwritten; without the backup nothing is written.
    const std::chrono::sys_seconds now = Now();
    const model::BackupOutcome backup = model::WriteBackup(model::BackupDirectory(w.shell.programDir), *held,
                                                           WindowSource(w, params::kSourceEeprom, now),
                                                           w.sensor.profile().firmwareVersion, now);
    if (!backup.ok()) {
        ShowStatusWarning(w, Text(Msg::EepromBackupFailedStatus));
        co_await w.popups.message(Text(Msg::AttentionTitle),
                                  Text(Msg::EepromBackupFailed) + backup.path + ": " + backup.error);
        co_return;
    }
    model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
    co_await WriteBothFramesToSensor(w, MEMORY_EEPROM, toWrite, kPauseBetweenFrames);
}

// GET's press: the dummy frame ends whatever the sensor was doing, a short pause before the reads.
QCoro::Task<> GetPress(Window& w) {
    model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
    co_await SendDummyFrameOnLine(w);
    co_await PauseFor(w, 0.05);
}

// GET: both frames into the set (from the file already read: only shown), then the list of what a file
// read in part did not take.
QCoro::Task<> GetBothFrames(Window& w, int target, std::string partialList) {
    {
        model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
        if (target == MEMORY_FILE) { // the set read from the file, shown
            co_await FetchParameterFrameFromSensor(w, target, 0);
            co_await PauseFor(w, kPauseBetweenFrames);
            co_await FetchParameterFrameFromSensor(w, target, 1);
        } else {
            co_await ReadBothFramesFromSensor(w, target, kPauseBetweenFrames);
        }
        co_await PauseFor(w, kPauseBetweenFrames);
    }
    if (!partialList.empty())
        co_await w.popups.message(Text(Msg::ParameterFileReadInPartTitle), partialList);
}

// GET from a parameter file: the file chosen, read and its set shown.
QCoro::Task<> GetFromFile(Window& w) {
    const std::optional<std::string> path =
        co_await ChooseParameterFile(w, Text(Msg::ParameterFileOpenTitle), false);
    if (!path) {
        ShowStatusLine(w, Text(Msg::ParametersNotReadFromFile));
        co_return;
    }
    // An unreadable file is reported and leaves the parameters as they are.
    params::ParameterSet loaded = w.sensor.params();
    const auto report = params::LoadParameterFile(loaded, *path, w.sensor.profile().maxPixel);
    if (report) {
        w.sensor.setParameters(loaded);
        w.params.pagesFile = *path;
        w.params.pagesFileSource = params::LoadParameterFileSource(*path);
    }
    if (!report) {
        ShowStatusLine(w, Text(Msg::ParametersNotReadFromFile));
        co_return;
    }
    // A file read in part says what it did not take, so that a set mixed from the file and the values held
    // before is not mistaken for the file's.
    params::PartialReadTexts partial;
    if (report->Complete()) {
        ShowStatusLine(w, Text(Msg::ParametersReadFromFile));
    } else {
        partial = params::DescribePartialRead(*report, kStatusTextSize);
        ShowStatusLine(w, partial.status);
    }
    co_await GetBothFrames(w, MEMORY_FILE, partial.list);
}

} // namespace

// SEND: both frames to the sensor's memory chosen, or the set to a parameter file.
void SendParameters(Window& w) {
    const std::string shownBefore = StatusLineText(w);
    ShowStatusLine(w, Text(Msg::Transmit));
    const int target = w.params.memoryTarget;
    if (target == MEMORY_FILE) {
        StartOperation(w, SendToFile(w, shownBefore));
        return;
    }
    if (!SensorLineUp(w)) {
        ShowStatusLine(w, kNoSensorText);
        return;
    }
    if (!CollectParameters(w))
        return;
    if (target == MEMORY_EEPROM)
        StartOperation(w, CompareThenSendToEeprom(w));
    else
        StartOperation(w, SendBothFrames(w, target));
}

// GET's press stops a live mode; from the sensor, the dummy frame ends what it was doing.
void PrepareGettingParameters(Window& w) {
    w.sensor.stopLiveMode();
    if (w.params.memoryTarget != MEMORY_FILE)
        StartOperation(w, GetPress(w));
}

// GET: both frames from the sensor's memory chosen, or the set from a parameter file.
void GetParameters(Window& w) {
    const int target = w.params.memoryTarget;
    if (target == MEMORY_FILE)
        StartOperation(w, GetFromFile(w));
    else if (!SensorLineUp(w))
        ShowStatusLine(w, kNoSensorText);
    else
        StartOperation(w, GetBothFrames(w, target, {}));
}

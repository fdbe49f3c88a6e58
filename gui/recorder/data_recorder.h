// The data recorder: a series of samples, requested at an increment or sent by the sensor on its trigger,
// each appended as one line to the recorder file; what the recorder page's START, STOP and file choice do.
#pragma once
#include <cstdint>

#include <qcoro/qcorotask.h>

struct Window;

// The body of the start commit: one whole recording, run as an operation of the window.
QCoro::Task<> RecordData(Window& w);
// The recorder page's actions: START (on its release), STOP (the press ends the recording with a dummy
// frame, the release enables START again), and the choice of the file.
void StartRecording(Window& w);
void StopRecordingOnPress(Window& w);
void StopRecordingOnRelease(Window& w);
void StartChoosingRecorderFile(Window& w);

// How a recording ended (RecorderState::outcome; 0 while it runs).
enum RecordingOutcome : int {
    OUTCOME_STOPPED = 1,
    OUTCOME_COMPLETED = 2,
    OUTCOME_TIMEOUT = 3,
    OUTCOME_FILE_ERROR = 4,
};

// The data recorder: a series of samples, requested at an increment or sent by the sensor on its trigger,
// each appended as one line to the recorder file; the recorder panel's buttons, file choice and previews.
#pragma once
#include <cstdint>

#include <qcoro/qcorotask.h>

struct Window;

int CC_CBTNStartRecord(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_PICBTNStopRecord(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int CC_PICBTNrecfile(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_NUMsample(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_NUMinctime(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void RegisterRecorderCallbacks();

// The body of the start commit: one whole recording, run as an operation of the window.
QCoro::Task<> RecordData(Window& w);
// Fills the four duration fields from a whole number of seconds.
void ShowDuration(Window& w, std::int32_t seconds);

// How a recording ended (RecorderState::outcome; 0 while it runs).
enum RecordingOutcome : int {
    OUTCOME_STOPPED = 1,
    OUTCOME_COMPLETED = 2,
    OUTCOME_TIMEOUT = 3,
    OUTCOME_FILE_ERROR = 4,
};

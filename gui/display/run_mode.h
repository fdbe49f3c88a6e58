// Run mode: run frames requested one after the other, each answer decoded and shown, until something asks
// the loop to stop.
#pragma once
#include <qcoro/qcorotask.h>

int CC_BTNRun(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_BTNStop(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Run mode, started by RUN's release: it runs until STOP, a time-out or a lost device ends it.
QCoro::Task<> RunMode();
// The dummy frame on the line, with its outcome on the StatusLine.
QCoro::Task<> SendDummyFrameOnLine();
// Copies the run reply in FrameWords into MeasurementValues; word 5 becomes PARA0's Teach-Value.
void DecodeRunFrame();
// True when the last frame the receive handler took was a run reply (reply code 8).
bool LastReplyWasRun();
// One run request outstanding at a time: a live mode notes when its run request goes out and when the
// answer was taken; a live mode that starts waits first for an answer still on its way (at most until that
// request's time-out), so that it cannot be taken as the answer to the new request.
void NoteRunRequestSent();
void NoteRunReplyTaken();
void AwaitOutstandingRunReply();
// Before the input is flushed: an answer that is in the input, or part-way in (its rest is waited for,
// within the request's time-out), is taken as come, since the flush drops it where no one will see it.
void SettleOutstandingRunReply();
// Ends a live mode: StopRequest, the start buttons enabled again, the save-threshold button by the mode.
void RestoreIdleControls();
// A live mode's panel: its graph and its toggle shown, the other graphs and toggle hidden, the sensor
// controls as the mode allows (the video graph: video mode) and the save-threshold button dimmed.
void PrepareLivePanel(int graph, int toggle);

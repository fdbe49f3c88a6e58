// The line work of a recording: one sample requested with CMD_RECORD, a record reply taken from the link
// state, and the line handed back to the receive handler when the recording ends. No panel is touched here.
#pragma once
#include "core/parameter_set.h"
#include "core/record_sample.h"

// Sends CMD_RECORD with frame 0 of `set` as data after flushing both queues, and waits up to 1.5 s for any
// reply. 1 when one came (ReplyStatus tells which), -1 on time-out.
int RequestRecordSample(const params::ParameterSet& set);
// When the last reply was a record reply: its sample and true; ReplyStatus and FrameReceived go back to 0.
// The output queue is flushed only when `flushOutput` (a stop request may have just written a dummy frame).
bool TakeRecordReply(recorder::RecordSample* sample, bool flushOutput);
// False while a raw reader has the receive handler removed: a request would then never see its reply.
bool LineTakesFrames();
// Reply flags to 0, what came in dropped (the output may still carry a dummy frame), receive handler back.
void ReleaseLineAfterRecording();

// The live modes over a link, as coroutines (run mode, video mode and the recording): one request on the line
// at a time (the link keeps it so), each answer decoded and handed to the caller. SensorLink::stop() ends
// any of them at its next look at the line.
#pragma once
#include "core/link_outcome.h"
#include "core/measurement.h"
#include "core/parameter_set.h"
#include "core/record_sample.h"
#include "model/line_sequence.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace sensorlink {
class SensorLink;
}

namespace model {

// Why a loop ended.
enum class LoopEnd {
    Done,     // the caller had enough (its callback said so) or the planned samples were taken
    Stopped,  // SensorLink::stop()
    TimedOut, // the sensor did not answer a request within the reply time-out
    PortLost, // the port went away
};

LoopEnd LoopEndFor(sensorlink::Status status);

// One run reply: the measurement values, the sensor's set point (data word 5) and the cycle's number.
struct RunCycle {
    MeasurementValues values;
    std::uint16_t teachValue = 0;
    std::uint64_t cycle = 0; // 1 for the first reply
    std::chrono::system_clock::time_point received;
};

// How a loop shares the line with the user's other actions; both parts are optional.
struct LoopTurns {
    // Taken before each request and held until its answer came, so that the loop's requests never fall
    // inside the exchanges another action keeps together.
    LineSequence* sequence = nullptr;
    // Asked after each answer and again, with the sequence held, before the next request: false ends the
    // loop (Stopped) without a further request and without handing the answer on.
    std::function<bool()> goOn;
};

// Run mode: the first request carries the link's frame words as they stand (the line check), each further
// one PARA0 of `set`, whose Teach-Value follows every reply. `onCycle` returns false to end the loop after
// that cycle. `set` must outlive the loop.
QCoro::Task<LoopEnd> RunMeasurements(sensorlink::SensorLink& link, params::ParameterSet& set,
                                     std::function<bool(const RunCycle&)> onCycle, LoopTurns turns = {});

// One cycle of video mode: the run reply, then the video blocks as far as they came.
struct VideoCycle {
    RunCycle run;
    std::uint16_t selector = 0; // of the blocks read
    sensorlink::Outcome<sensorlink::VideoBlocks> blocks;
};

// What video mode asks for and hands on in each cycle.
struct VideoHooks {
    // The selector of the blocks to read (0 the profile), asked before each read.
    std::function<std::uint16_t()> selector;
    // After an answered run request, before its blocks are read; false ends the loop (Done).
    std::function<bool(const RunCycle&)> onRun;
    // Once the blocks were read as far as they came; false ends the loop (Done).
    std::function<bool(const VideoCycle&)> onBlocks;
};

// Video mode: in each cycle a run request carrying the link's frame words as they stand, whose set point
// goes into `set`, then `blockCount` video blocks. A run request that is not answered ends the loop; blocks
// that fail are handed on as far as they came, and the next cycle follows. `turns.goOn` is asked before each
// run request and again before its answer is handed on. `set` must outlive the loop.
QCoro::Task<LoopEnd> WatchVideo(sensorlink::SensorLink& link, params::ParameterSet& set, int blockCount,
                                VideoHooks hooks, LoopTurns turns = {});

// Where a recording's samples come from.
enum class RecordSource {
    Requests,     // a record request at each slot (the PC-started mode)
    SentBySensor, // the record frames the sensor sends by itself (triggered and continuous modes)
};

struct RecordPlan {
    std::chrono::duration<double> increment{0.0}; // from one slot's start to the next one's
    std::uint32_t sampleCount = 0;
    RecordSource source = RecordSource::Requests;
    // The first slot comes at the start; else one increment after it.
    bool firstSlotAtOnce = true;
};

// One record reply.
struct RecordedSample {
    recorder::RecordSample sample;
    std::uint32_t index = 0; // 1 for the first sample
    std::chrono::system_clock::time_point received;
};

// What a window adds to a recording: what it shows as each slot begins and as the time goes by, and how it
// shares the line.
struct RecordHooks {
    std::function<void()> onSlot;
    // After each slot and at each whole second, with the time since the start.
    std::function<void(std::chrono::duration<double> elapsed)> onTick;
    LoopTurns turns;
};

// The recorder: at each slot a record request carrying PARA0 of `set`, or a look at the record frame the
// sensor sent since the last slot, until `plan.sampleCount` samples came (Done). `onSample` returns false to
// end the loop (a file that cannot take the line: Done). A reply other than a record reply is no sample: the
// next slot asks again. A request not answered ends it (TimedOut, PortLost); a stop of the link or
// `hooks.turns.goOn` ends it between two slots (Stopped), also during the pause, which looks at least every
// 0.1 s. `set` must outlive the loop.
QCoro::Task<LoopEnd> RecordSamples(sensorlink::SensorLink& link, const params::ParameterSet& set,
                                   RecordPlan plan, std::function<bool(const RecordedSample&)> onSample,
                                   RecordHooks hooks = {});

} // namespace model

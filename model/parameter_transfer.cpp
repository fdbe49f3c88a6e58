/*
 * Moves a parameter set to or from the sensor as two frames, one after the other, with a pause
 * between them. Each transfer keeps one status per frame and reports it through the optional
 * callback before it goes on. The check of a write builds on the read: it fetches both frames and
 * compares them, as packed words, with what was sent.
 */
#include "model/parameter_transfer.h"

#include "link/sensor_link.h"

#include "model/sleep.h"

namespace model {

using sensorlink::Status;

namespace {

// Only a lost port ends a transfer between its frames: a stop (STOP, Ctrl-C) ends the exchange that waits,
// and the second frame still follows, so that a sensor never keeps the first frame of a write without the
// second.
bool EndsTransfer(Status status) {
    return status == Status::PortLost;
}

} // namespace

QCoro::Task<ParameterRead> ReadParameters(sensorlink::SensorLink& link, sensorlink::Memory memory,
                                          params::ParameterSet current, std::chrono::milliseconds pause,
                                          FrameDone done) {
    // The result starts as a copy of the caller's set, so a frame that fails leaves its old values
    // in place.
    ParameterRead out{current, Status::Ok, Status::Ok};
    const auto first = co_await link.readParameterFrame(memory, 0, out.set);
    out.frame0 = first.status;
    if (first.ok())
        params::UnpackFrame(out.set, 0, first.value.data());
    if (done)
        done(0, first.status);
    if (EndsTransfer(first.status)) {
        // Frame 1 was not asked for; giving it the same status keeps the field's initial Ok from
        // reading as a frame that came. `done` is not called for it.
        out.frame1 = first.status;
        co_return out;
    }
    co_await PauseFor(pause);
    const auto second = co_await link.readParameterFrame(memory, 1, out.set);
    out.frame1 = second.status;
    if (second.ok())
        params::UnpackFrame(out.set, 1, second.value.data());
    if (done)
        done(1, second.status);
    co_return out;
}

QCoro::Task<ParameterWrite> WriteParameters(sensorlink::SensorLink& link, sensorlink::Memory memory,
                                            params::ParameterSet set, std::chrono::milliseconds pause,
                                            FrameDone done) {
    ParameterWrite out;
    out.frame0 = (co_await link.writeParameterFrame(memory, 0, set)).status;
    if (done)
        done(0, out.frame0);
    if (EndsTransfer(out.frame0)) {
        out.frame1 = out.frame0;
        co_return out;
    }
    co_await PauseFor(pause);
    // A good second frame does not hide a failed first one: frame0 keeps its status, so ok() stays
    // false.
    out.frame1 = (co_await link.writeParameterFrame(memory, 1, set)).status;
    if (done)
        done(1, out.frame1);
    co_return out;
}

// Both sets go through PackFrame, so values are compared in the form they have on the line.
// Mismatches come in frame order, then word order: 100 sent and 90 held in word 3 of frame 1 gives
// {1, 3, 100, 90}.
std::vector<WordMismatch> CompareFrames(const params::ParameterSet& sent, const params::ParameterSet& held) {
    std::vector<WordMismatch> out;
    for (const std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{1}}) {
        std::uint16_t a[frame::kFrameWords] = {};
        std::uint16_t b[frame::kFrameWords] = {};
        params::PackFrame(sent, frame, a);
        params::PackFrame(held, frame, b);
        for (int w = 0; w < static_cast<int>(frame::kDataWords); ++w)
            if (a[w] != b[w])
                out.push_back({frame, w, a[w], b[w]});
    }
    return out;
}

QCoro::Task<Verification> VerifyParameters(sensorlink::SensorLink& link, sensorlink::Memory memory,
                                           params::ParameterSet sent, std::chrono::milliseconds pause) {
    Verification out;
    out.readBack = co_await ReadParameters(link, memory, sent, pause);
    // The read started from `sent`, so a frame that did not come would compare as equal. Hence the
    // comparison runs only when both came.
    if (out.readBack.ok())
        out.mismatches = CompareFrames(sent, out.readBack.set);
    co_return out;
}

} // namespace model

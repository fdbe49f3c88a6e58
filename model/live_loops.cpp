#include "model/live_loops.h"

#include "core/display_math.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

namespace model {

using sensorlink::Status;

LoopEnd LoopEndFor(Status status) {
    switch (status) {
    case Status::Stopped:
        return LoopEnd::Stopped;
    case Status::PortLost:
        return LoopEnd::PortLost;
    case Status::Ok:
        return LoopEnd::Done;
    case Status::TimedOut:
    case Status::WrongReply:
        break;
    }
    return LoopEnd::TimedOut;
}

namespace {

// Without a sequence the turn holds nothing.
QCoro::Task<LineSequence::Hold> TakeTurn(LineSequence* sequence) {
    if (!sequence)
        co_return LineSequence::Hold();
    co_return co_await sequence->take();
}

} // namespace

QCoro::Task<LoopEnd> RunMeasurements(sensorlink::SensorLink& link, params::ParameterSet& set,
                                     std::function<bool(const RunCycle&)> onCycle, LoopTurns turns) {
    // The link may go while the loop waits (its port opened anew): the loop then ends as at a lost port.
    const QPointer<sensorlink::SensorLink> alive(&link);
    const auto goOn = [&] { return !turns.goOn || turns.goOn(); };
    const std::uint64_t stops = link.stopCount();
    sensorlink::Outcome<sensorlink::ReplyWords> reply;
    {
        const auto turn = co_await TakeTurn(turns.sequence);
        if (!alive)
            co_return LoopEnd::PortLost;
        if (!goOn())
            co_return LoopEnd::Stopped;
        reply = co_await link.runRequest();
    }
    for (std::uint64_t cycle = 1;; ++cycle) {
        if (!alive)
            co_return LoopEnd::PortLost;
        if (!goOn())
            co_return LoopEnd::Stopped;
        if (!reply.ok())
            co_return LoopEndFor(reply.status);
        const auto turn = co_await TakeTurn(turns.sequence);
        if (!alive)
            co_return LoopEnd::PortLost;
        if (!goOn())
            co_return LoopEnd::Stopped;
        // A stop that came once this answer was in: the answer is handed on, no further request goes out.
        const bool stopped = link.stopCount() != stops;
        RunCycle c;
        c.values = display::DecodeRunWords(reply.value.data(), &c.teachValue);
        c.cycle = cycle;
        c.received = std::chrono::system_clock::now();
        set.para0.teachValue = c.teachValue;
        if (stopped) {
            if (onCycle)
                onCycle(c);
            co_return LoopEnd::Stopped;
        }
        // The next request goes out before the answer is handed on, so that the caller's work (the window's
        // drawing) overlaps the wait for the sensor.
        sensorlink::DataWords para0{};
        params::PackFrame(set, 0, para0.data());
        auto next = link.runRequest(para0);
        if (onCycle && !onCycle(c)) {
            // The request already written is left to its answer: stop() settles it before the line is used
            // again.
            co_await link.stop(sensorlink::StopSends::Nothing);
            co_await next;
            co_return LoopEnd::Done;
        }
        reply = co_await next;
    }
}

QCoro::Task<LoopEnd> WatchVideo(sensorlink::SensorLink& link, params::ParameterSet& set, int blockCount,
                                VideoHooks hooks, LoopTurns turns) {
    const QPointer<sensorlink::SensorLink> alive(&link);
    const auto goOn = [&] { return !turns.goOn || turns.goOn(); };
    for (std::uint64_t cycle = 1;; ++cycle) {
        VideoCycle c;
        {
            const auto turn = co_await TakeTurn(turns.sequence);
            if (!alive)
                co_return LoopEnd::PortLost;
            if (!goOn())
                co_return LoopEnd::Stopped;
            const auto reply = co_await link.runRequest();
            if (!alive)
                co_return LoopEnd::PortLost;
            if (!reply.ok())
                co_return LoopEndFor(reply.status);
            if (!goOn())
                co_return LoopEnd::Stopped;
            c.run.values = display::DecodeRunWords(reply.value.data(), &c.run.teachValue);
            c.run.cycle = cycle;
            c.run.received = std::chrono::system_clock::now();
            set.para0.teachValue = c.run.teachValue;
        }
        if (hooks.onRun && !hooks.onRun(c.run))
            co_return LoopEnd::Done;
        {
            const auto turn = co_await TakeTurn(turns.sequence);
            if (!alive)
                co_return LoopEnd::PortLost;
            c.selector = hooks.selector ? hooks.selector() : 0;
            c.blocks = co_await link.readVideoBlocks(blockCount, c.selector);
        }
        if (!alive)
            co_return LoopEnd::PortLost;
        if (hooks.onBlocks && !hooks.onBlocks(c))
            co_return LoopEnd::Done;
    }
}

QCoro::Task<LoopEnd> RecordSamples(sensorlink::SensorLink& link, params::ParameterSet set, RecordPlan plan,
                                   std::function<bool(const RecordedSample&)> onSample) {
    using Clock = std::chrono::steady_clock;
    const std::uint64_t stops = link.stopCount();
    std::uint32_t taken = 0;
    auto last = Clock::now();
    bool first = true;
    while (taken < plan.sampleCount) {
        if (!first) {
            const auto due = last + std::chrono::duration_cast<Clock::duration>(plan.increment);
            if (due > Clock::now())
                co_await QCoro::sleepUntil(due);
        }
        // A stop between two requests (during the pause, or after the last answer came) ends the loop too.
        if (link.stopCount() != stops)
            co_return LoopEnd::Stopped;
        first = false;
        last = Clock::now();
        const auto reply = co_await link.recordRequest(set);
        if (reply.status == Status::WrongReply)
            continue;
        if (!reply.ok())
            co_return LoopEndFor(reply.status);
        RecordedSample s{recorder::DecodeRecordWords(reply.value.data()), ++taken,
                         std::chrono::system_clock::now()};
        if (onSample && !onSample(s))
            co_return LoopEnd::Done;
    }
    co_return LoopEnd::Done;
}

} // namespace model

#include "model/live_loops.h"

#include "link/sensor_link.h"

#include "core/display_math.h"
#include "model/sleep.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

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

// A run reply decoded; the sensor's set point in it goes into `set`, to go out with the next request.
RunCycle TakeRunReply(const sensorlink::ReplyWords& words, std::uint64_t cycle, params::ParameterSet& set) {
    RunCycle c;
    c.values = display::DecodeRunWords(words.data(), &c.teachValue);
    c.cycle = cycle;
    c.received = std::chrono::system_clock::now();
    set.para0.teachValue = c.teachValue;
    return c;
}

// Whether a loop may go on: its link is still there, and its owner's goOn (when it has one) says so.
class LoopGuard {
  public:
    LoopGuard(sensorlink::SensorLink& link, std::function<bool()> goOn)
        : alive_(&link), goOn_(std::move(goOn)) {}
    bool linkGone() const { return !alive_; }
    bool goOn() const { return !goOn_ || goOn_(); }
    // How the loop ends when it may not go on.
    std::optional<LoopEnd> end() const {
        if (linkGone())
            return LoopEnd::PortLost;
        if (!goOn())
            return LoopEnd::Stopped;
        return std::nullopt;
    }

  private:
    // The link may go while the loop waits (its port opened anew): the loop then ends as at a lost port.
    const QPointer<sensorlink::SensorLink> alive_;
    const std::function<bool()> goOn_;
};

// Without a sequence the turn holds nothing.
QCoro::Task<LineSequence::Hold> TakeTurn(LineSequence* sequence) {
    if (!sequence)
        co_return LineSequence::Hold();
    co_return co_await sequence->take();
}

} // namespace

QCoro::Task<LoopEnd> RunMeasurements(sensorlink::SensorLink& link, params::ParameterSet& set,
                                     std::function<bool(const RunCycle&)> onCycle, LoopTurns turns) {
    const LoopGuard guard(link, turns.goOn);
    const std::uint64_t stops = link.stopCount();
    sensorlink::Outcome<sensorlink::ReplyWords> reply;
    {
        const auto turn = co_await TakeTurn(turns.sequence);
        if (const auto end = guard.end())
            co_return *end;
        reply = co_await link.runRequest();
    }
    for (std::uint64_t cycle = 1;; ++cycle) {
        if (const auto end = guard.end())
            co_return *end;
        if (!reply.ok())
            co_return LoopEndFor(reply.status);
        const auto turn = co_await TakeTurn(turns.sequence);
        if (const auto end = guard.end())
            co_return *end;
        // A stop that came once this answer was in: the answer is handed on, no further request goes out.
        const bool stopped = link.stopCount() != stops;
        const RunCycle c = TakeRunReply(reply.value, cycle, set);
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
    const LoopGuard guard(link, turns.goOn);
    for (std::uint64_t cycle = 1;; ++cycle) {
        VideoCycle c;
        {
            const auto turn = co_await TakeTurn(turns.sequence);
            if (const auto end = guard.end())
                co_return *end;
            const auto reply = co_await link.runRequest();
            if (guard.linkGone())
                co_return LoopEnd::PortLost;
            if (!reply.ok())
                co_return LoopEndFor(reply.status);
            if (!guard.goOn())
                co_return LoopEnd::Stopped;
            c.run = TakeRunReply(reply.value, cycle, set);
        }
        if (hooks.onRun && !hooks.onRun(c.run))
            co_return LoopEnd::Done;
        {
            const auto turn = co_await TakeTurn(turns.sequence);
            if (guard.linkGone())
                co_return LoopEnd::PortLost;
            c.selector = hooks.selector ? hooks.selector() : 0;
            c.blocks = co_await link.readVideoBlocks(blockCount, c.selector);
        }
        if (guard.linkGone())
            co_return LoopEnd::PortLost;
        if (hooks.onBlocks && !hooks.onBlocks(c))
            co_return LoopEnd::Done;
    }
}

QCoro::Task<LoopEnd> RecordSamples(sensorlink::SensorLink& link, const params::ParameterSet& set,
                                   RecordPlan plan, std::function<bool(const RecordedSample&)> onSample,
                                   RecordHooks hooks) {
    using Seconds = std::chrono::duration<double>;
    using Clock = std::chrono::steady_clock;
    // The longest the pause between two slots goes without a look at goOn, which its owner sets without
    // waking the loop.
    constexpr double kGoOnLook = 0.1;
    const std::uint64_t stops = link.stopCount();
    // A stop of the link ends a recording between two slots, as its owner's goOn does.
    const LoopGuard guard(link, [&link, stops, goOn = hooks.turns.goOn] {
        return link.stopCount() == stops && (!goOn || goOn());
    });
    const double increment = plan.increment.count();
    const auto start = Clock::now();
    const auto since = [](Clock::time_point t) { return Seconds(Clock::now() - t).count(); };
    auto lastSlot = start;
    bool first = true;
    std::uint32_t taken = 0;
    std::optional<LoopEnd> ended;
    // A sample handed on; false once the caller had enough.
    const auto handOn = [&](const sensorlink::ReplyWords& words) {
        const RecordedSample s{recorder::DecodeRecordWords(words.data()), ++taken,
                               std::chrono::system_clock::now()};
        if (onSample && !onSample(s))
            ended = LoopEnd::Done;
    };
    for (;;) {
        if (ended)
            co_return *ended;
        if (const auto end = guard.end())
            co_return *end;
        if ((first && plan.firstSlotAtOnce) || since(lastSlot) >= increment) {
            first = false;
            lastSlot = Clock::now();
            if (hooks.onSlot)
                hooks.onSlot();
            const auto turn = co_await TakeTurn(hooks.turns.sequence);
            if (guard.linkGone())
                co_return LoopEnd::PortLost;
            if (plan.source == RecordSource::Requests) {
                const auto reply = co_await link.recordRequest(set);
                if (reply.ok())
                    handOn(reply.value);
                else if ((reply.status == Status::TimedOut || reply.status == Status::PortLost) &&
                         guard.goOn())
                    ended = LoopEndFor(reply.status);
                // A reply of another kind is no sample; a stop ends the loop at its next look.
            } else {
                // After a stop the output may hold the stopping dummy frame: it is left to go out.
                const auto sent = co_await link.takeSentRecord(guard.goOn());
                if (sent.ok() && sent.value)
                    handOn(*sent.value);
            }
        }
        if (hooks.onTick)
            hooks.onTick(Seconds(Clock::now() - start));
        // The count reached completes the recording, also when a stop came with the last sample.
        if (!ended && taken >= plan.sampleCount)
            co_return LoopEnd::Done;
        if (!ended && guard.goOn()) {
            const double elapsed = since(start);
            const double toSlot = increment - since(lastSlot);
            const double toSecond = std::floor(elapsed) + 1.0 - elapsed;
            // Computed apart: GCC 12 cannot keep an initializer list's array across a co_await.
            const double pause = std::min(std::min(toSlot, toSecond), kGoOnLook);
            co_await SleepFor(pause);
        }
    }
}

} // namespace model

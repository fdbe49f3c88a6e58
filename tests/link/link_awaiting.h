// Runs a link operation to its end from a test body: the test drives the event loop until the task is
// done (tests may wait; the link never does).
#pragma once
#include "link/sensor_link.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace linktest {

template <typename T> struct Delivery {
    std::optional<T> result;
    QEventLoop* loop = nullptr;
};

template <typename T> QCoro::Task<> Deliver(QCoro::Task<T> task, std::shared_ptr<Delivery<T>> into) {
    into->result = co_await task;
    if (into->loop)
        into->loop->quit();
}

// The task's result; a failure (and a default value) when it has not ended within `limit`.
template <typename T>
T Await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto delivery = std::make_shared<Delivery<T>>();
    auto running = Deliver(std::move(task), delivery);
    if (!delivery->result) {
        QEventLoop loop;
        delivery->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        delivery->loop = nullptr;
    }
    EXPECT_TRUE(delivery->result.has_value()) << "the operation did not end";
    return delivery->result.value_or(T{});
}

// Lets the event loop run for `time`.
inline void Pump(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// A line that goes away (`takeAway`) while a run request waits and an echo check is queued behind it: both
// end in PortLost well before the sensor's late answer, the loss is reported once and the link is closed.
// `requestOut` tells when the run request has reached the sensor.
inline void ExpectLossEndsTheWaits(sensorlink::SensorLink& link, const std::function<bool()>& requestOut,
                                   const std::function<void()>& takeAway) {
    using namespace std::chrono_literals;
    using sensorlink::Status;
    QSignalSpy lost(&link, &sensorlink::SensorLink::portLost);
    auto run = link.runRequest();
    auto queued = link.echoCheck({});
    ASSERT_TRUE(requestOut());
    takeAway();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Await(std::move(run)).status, Status::PortLost);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms) << "the loss ends the wait";
    EXPECT_EQ(Await(std::move(queued)).status, Status::PortLost);
    Pump(200ms);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(link.isOpen());
}

} // namespace linktest

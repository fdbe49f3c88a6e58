// One sensor as the tool knows it: the line to it, the connection the user chose, and what was read from it.
// The program that drives a sensor creates one for it; two sensors are two of these.
#pragma once
#include "core/measurement.h"
#include "core/parameter_set.h"
#include "core/profile.h"
#include "core/record_sample.h"
#include "link/sensor_port.h"
#include "model/line_sequence.h"
#include "model/live_loops.h"

#include <cstdint>
#include <string>

namespace model {

// Every wait on the sensor lasts this long before it counts as a time-out.
constexpr double kReplyTimeout = 1.5; // seconds

struct Sensor {
    sensorlink::SensorPort port;
    // The connection in use: its port number, baud-rate index (1 19200 ... 4 115200) and type (0 RS-232,
    // 1 network server), with the server fields as the user typed them.
    std::uint16_t portNumber = 1;
    std::uint16_t baudIndex = 1;
    int commType = 0;
    std::string netText1, netText2;
    // The sensor's firmware text, at most 72 characters.
    std::string firmwareInfo;
    // How long every wait on the sensor lasts before it counts as a time-out; tests shorten it.
    double replyTimeout = kReplyTimeout;
    // Every fixed pause of the protocol lasts this many times its length; 1 in the tool, tests against the
    // simulator shorten it.
    double pauseScale = 1.0;
    // The open device went away (unplugged, hung up); cleared by the next attempt to open a port.
    bool portLost = false;
    // Keeps the exchanges of one user action together on the line.
    LineSequence lineSequence;
    params::ParameterSet params;
    ProfileState profile;

    // The last measurement, and whether a run or video reply has given it since the sensor's identification
    // began: until then its live values (power, reported tolerance) are none the sensor gave.
    const MeasurementValues& measurement() const { return measurement_; }
    bool measured() const { return measured_; }
    // A run or video reply's values.
    void takeMeasurement(const MeasurementValues& values) {
        measurement_ = values;
        measured_ = true;
    }
    // A record reply's values replace those a record frame carries.
    void takeRecordSample(const recorder::RecordSample& s) {
        measurement_.measValue = s.measValue;
        measurement_.leftEdge = s.leftEdge;
        measurement_.rightEdge = s.rightEdge;
        measurement_.measLength = s.measLength;
        measurement_.edgeCount = s.edgeCount;
    }
    // A sensor about to be identified: what was measured before is not its.
    void forgetMeasurement() { measured_ = false; }

    // Starts a live mode: the turns with which its loop shares the line. The loop goes on until
    // liveModeStopped is set or another live mode starts, so that a loop that was stopped is never revived
    // by a later start; with `keepSequences` the exchanges of the user's other actions keep together between
    // its requests.
    LoopTurns startLiveMode(bool keepSequences) {
        liveModeStopped_ = false;
        const std::uint64_t run = ++liveModeStarts_;
        return {.sequence = keepSequences ? &lineSequence : nullptr,
                .goOn = [this, run] { return !liveModeStopped_ && liveModeStarts_ == run; }};
    }
    // Ends the live mode started last (by `startLiveMode`, `starts` being liveModeStarts() then) unless a
    // newer one runs; true when it was the one running.
    bool endLiveMode(std::uint64_t starts) {
        if (starts != liveModeStarts_)
            return false;
        liveModeStopped_ = true;
        return true;
    }
    // Asks every live mode to end (STOP, and whatever ends a live mode): each loop ends at its next look.
    void stopLiveMode() { liveModeStopped_ = true; }
    // No live mode (run, video, recording) is to go on: stopped, or none started yet.
    bool liveModeStopped() const { return liveModeStopped_; }
    // How many live modes were started.
    std::uint64_t liveModeStarts() const { return liveModeStarts_; }

    // The port in use (portNumber) is open.
    bool portOpen() const { return port.openLink() != nullptr && port.number() == portNumber; }
    // Closes the port when it is `number` (the port in use, or one an attempt opened).
    void closePort(int number) {
        if (port.number() == number)
            port.close();
    }

  private:
    MeasurementValues measurement_;
    bool measured_ = false;
    bool liveModeStopped_ = true;
    std::uint64_t liveModeStarts_ = 0;
};

} // namespace model

// Command-line options of the simulator and the settings that its control FIFO can change at run time.
#pragma once
#include <cstdint>
#include <string>

#include "sim/sensor_model.h"

namespace sim {

// Misbehaviour of the line and the sensor that is independent of what a reply contains.
struct Faults {
    bool silent = false;      // nothing is answered or sent
    int lateMs = 0;           // every answer leaves this much later
    int splitMs = 0;          // every answer leaves in two halves, the second this many ms later (0: whole)
    long stopAfter = -1;      // answer this many requests, then stay silent (-1: no limit)
    int garbage = 0;          // bytes of seeded noise in front of every answer
    int garbageInside = 0;    // bytes of seeded noise inserted inside every answer
    int garbageInsideAt = -1; // where inside the answer (-1: a seeded random place for each answer)
    int garbageBetween = 0;   // bytes of seeded noise sent on their own after every answer
    int unsolicitedRecordMs = 0; // a record frame every so many ms without a request (0: off)
    std::uint32_t seed = 1;      // seed of the noise
    int ignoreCommand = -1;      // requests with this command code are taken but never answered (-1: none)
};

struct Options {
    std::string link;    // symbolic link to the slave device (required)
    std::string log;     // log file, empty for none
    std::string control; // control FIFO, empty for none
    int baud = 19200;    // the sensor's rate
    bool lineTime = true;
    bool ignoreToolBaud = false;
    // Each request's time of arrival in the log: an "AT" line with the monotonic clock's microseconds before
    // its "RX" line, for tests of the pauses between requests.
    bool logTimes = false;
    int triggerMs = 0; // an edge at IN0 every so many ms (0: none); answered while RS-232-Mode is 1
    SensorConfig sensor;
    Faults faults;
};

// Parses the command line; false with `error` set on an unknown option or a bad value.
bool ParseCommandLine(int argc, const char* const* argv, Options& opts, std::string& error);

// Applies one setting by its option name without dashes (the form of a control command).
// Flags take 0 or 1. The link, log and control paths cannot be changed this way.
bool ApplySetting(const std::string& name, const std::string& value, Options& opts, std::string& error);

// Splits a control line "name value" (value may hold blanks) and applies it; `name` receives the name.
bool ApplyControlLine(const std::string& line, Options& opts, std::string& name, std::string& error);

const char* UsageText();

} // namespace sim

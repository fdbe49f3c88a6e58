// Line check at connection time and the reads that identify the sensor: echo, firmware text, hardware
// information. The shell decides what follows from their outcomes.
#pragma once
#include "core/firmware_text.h"
#include "core/parameter_set.h"
#include "core/profile_table.h"

#include <string>

struct EchoReply {
    // 1 when the sensor answered with the sync word, 0 when it answered without it, -1 on time-out.
    int echo = 0;
    // The new status text, empty when the reply was no echo at all; shown on both status lines.
    std::string statusText;
};
// Sends CMD_ECHO with frame 0 of `set`.
EchoReply EchoCheck(const params::ParameterSet& set);

// Bytes of a complete firmware text.
constexpr int kFirmwareTextBytes = 72;

// Reads the raw firmware text into the link state (reporting the wait on both status lines) and puts the
// receive handler back; returns the number of bytes that were waiting (72 or more is success).
int ReadFirmwareInfo();

struct HardwareReply {
    // 1 when a valid hardware-information reply came, else 0.
    int result = 0;
    // Whether a generic reply came at all; `info` holds its words then, even when it is not valid.
    bool replied = false;
    profiles::HardwareInfo info;
    // The new status text (kept, not shown), empty when there is none.
    std::string statusText;
};
// Asks the sensor for its hardware information.
HardwareReply FetchHardwareInfo();

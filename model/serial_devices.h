// The serial devices the system offers, as a user would pick them.
#pragma once
#include <string>
#include <vector>

struct SerialDevice {
    std::string path;        // the name to open: a stable /dev/serial/by-id name where there is one
    std::string description; // what the system says about it (may be empty)
};

// Serial devices found by the system, sorted by path. A device with a stable name in `byIdDir` (USB
// adapters) is listed by that name, so that it keeps its number whatever the order of plugging in.
// Pseudo-terminals are not found this way: their path is typed.
std::vector<SerialDevice> ListSerialDevices(const std::string& byIdDir = "/dev/serial/by-id");

// Replaces each path by the name in `byIdDir` that links to the same device, where there is one.
void UseStableNames(std::vector<SerialDevice>& devices, const std::string& byIdDir);

// The group that owns `device` ("dialout" when it cannot be told).
std::string DeviceGroup(const std::string& device);

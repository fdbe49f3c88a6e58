// The byte access to a link that the reference exchanges use (the link keeps it for them alone): writing and
// reading its line's bytes, its queues and the receive framing.
#pragma once
#include "link/sensor_link.h"

#include <cstdint>

namespace sensorlink {

class SensorLinkBytes {
  public:
    static int write(SensorLink& link, const std::uint8_t* data, int count) {
        return link.writeBytes(data, count);
    }
    static int read(SensorLink& link, std::uint8_t* data, int count) { return link.readBytes(data, count); }
    static int waiting(const SensorLink& link) { return link.bytesWaiting(); }
    static int received(const SensorLink& link) { return link.bytesReceived(); }
    static void clearInput(SensorLink& link) { link.clearInput(); }
    static void clearOutput(SensorLink& link) { link.clearOutput(); }
    static void setFraming(SensorLink& link, bool on) { link.setFraming(on); }
    static QCoro::Task<bool> drainWritten(SensorLink& link) { return link.drainWritten(); }
};

} // namespace sensorlink

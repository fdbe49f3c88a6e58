// Shared state of the sensor link: frame buffers, decoded words, reply flags and the port in use.
#pragma once
#include <cstdint>
#include <string>

#include "link/frame_codec.h"

constexpr double kReplyTimeout = 1.5; // seconds, every wait on the sensor
constexpr int kQueueSize = 4096;      // serial input and output queue

struct LinkState {
    std::uint8_t commandFrame[kQueueSize] = {};
    std::uint8_t replyFrame[kQueueSize] = {};
    std::uint16_t frameWords[frame::kFrameWords] = {};
    int replyStatus = frame::REPLY_NONE;
    int frameReceived = 0;
    int stopRequest = 1;
    std::uint16_t portNumber = 1;
    std::uint16_t baudIndex = 1;
    int commType = 0; // 0 RS-232, 1 network (only changes which dialog fields are shown)
    // Values the connection dialog's DISCARD restores.
    int savedCommType = 0;
    std::uint16_t savedPortNumber = 1;
    std::uint16_t savedBaudIndex = 1;
    std::string savedNetText1, savedNetText2, netText1, netText2;
    // The sensor's firmware text, at most 72 characters.
    std::string firmwareInfo;
};

extern LinkState gLink;
void ResetLinkState();

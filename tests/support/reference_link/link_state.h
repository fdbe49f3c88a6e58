// Shared state of the sensor link: frame buffers, decoded words, reply flags and the port in use.
#pragma once
#include <cstdint>
#include <string>

#include "core/frame_codec.h"

constexpr double kReplyTimeout = 1.5; // seconds, every wait on the sensor
constexpr int kQueueSize = 4096;      // serial input and output queue

// Where a text that the link reports is meant to appear: straight on the main status line (the status
// text is kept), as the new status text shown on the main status line, or as the new status text shown on
// both status lines (main window and connection dialog).
enum class ReferenceNotice { Line, Text, TextBoth };
// The shell's side of the link's texts; the link never shows anything itself.
using NoticeSink = void (*)(ReferenceNotice where, const std::string& text);

struct LinkState {
    std::uint8_t commandFrame[kQueueSize] = {};
    std::uint8_t replyFrame[kQueueSize] = {};
    std::uint16_t frameWords[frame::kFrameWords] = {};
    int replyStatus = frame::REPLY_NONE;
    int frameReceived = 0;
    int stopRequest = 1;
    // Header of the command a caller is about to send: marker, command and argument word.
    std::uint16_t startWord = frame::kMarker;
    std::uint16_t commandWord = 1;
    std::uint16_t argumentWord = 0;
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
    // How long every wait on the sensor lasts before it counts as a time-out; tests shorten it.
    double replyTimeout = kReplyTimeout;
    // Every fixed pause of the protocol (Pause) lasts this many times its length; 1 in the tool, tests
    // against the simulator shorten it.
    double pauseScale = 1.0;
    NoticeSink noticeSink = nullptr;
    // Told once when the open device goes away, after the loss has been reported.
    void (*portLostSink)() = nullptr;
    // The open device went away (unplugged, hung up). Every wait on the sensor ends at once until the next
    // attempt to open a port.
    bool portLost = false;
};

extern LinkState gLink;
void ResetLinkState();

// Hands `text` to the shell's notice sink (nothing happens while none is installed).
void Notify(ReferenceNotice where, const std::string& text);
// Sets the header words of the next command frame.
void SetCommandHeader(std::uint16_t command, std::uint16_t argument);

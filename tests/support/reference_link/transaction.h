// Command frames, the receive handler and the transaction pattern every sensor operation follows.
#pragma once
#include <cstdint>

constexpr int kAnyReply = -1;

// Writes marker, command, argument and data[0..14] into the CommandFrame buffer.
void BuildCommandFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t* data);
// Decodes the ReplyFrame buffer into FrameWords; returns 1, 8 or 18.
int DecodeReplyFrame();
// Receive handler: decodes the 36-byte piece the link's framing took (the link drops whatever else waits).
void OnComReceive(const std::uint8_t* bytes, int count);

struct Transaction {
    std::uint16_t command = 0;
    std::uint16_t argument = 0;
    int awaited = kAnyReply;           // the ReplyStatus that completes the wait, or kAnyReply
    bool flushOutput = true;           // some callers flush only the input queue
    bool resetFrameReceived = false;   // callers that watch FrameReceived
    const char* writtenText = nullptr; // reported (ReferenceNotice::Line) when all 36 bytes were written
    // The awaited reply must also pass frame::IsReplyTo for the command; one that fails is dropped and the
    // wait goes on as if nothing had come.
    bool checkReplyHeader = false;
};

// Sends the CommandFrame built from FrameWords as they are and waits up to 1.5 s for the awaited reply.
// Returns 1 when it came, -1 on time-out. Texts after the wait are the caller's.
int RunTransaction(const Transaction& t);
// Writes the CommandFrame buffer; returns the number of bytes written.
int WriteCommandFrame();

// Sends CMD_DUMMY without waiting and reports the outcome text; 1 when all 36 bytes were written, else 0.
int SendDummyFrame(int port);
// Sends CMD_RUN as a line check; 8 when a run reply came in time, else 0 (STOP is then requested).
int CheckLine();
// Configures an opened port for the reference exchanges: flushed queues and OnComReceive as its handler.
void ConfigureSensorLine(int port);

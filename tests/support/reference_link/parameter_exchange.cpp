/*
 * Moves one parameter frame per transaction through the shared buffer gLink.frameWords. A send
 * packs the set into it before RunTransaction builds the command frame from it; a fetch unpacks it
 * after the receive handler has decoded the reply there. The words must therefore be stored before
 * another transaction runs.
 */
#include "support/reference_link/parameter_exchange.h"

#include "core/status_texts.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/transaction.h"

void LoadFrameWords(const params::ParameterSet& set, std::uint16_t frame) {
    params::PackFrame(set, frame, gLink.frameWords);
}

void StoreFrameWords(params::ParameterSet& set, std::uint16_t frame) {
    params::UnpackFrame(set, frame, gLink.frameWords);
}

ExchangeReply FetchParameterFrame(params::ParameterSet& set, int target, std::uint16_t frame) {
    const auto command =
        static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_READ_EEPROM : frame::CMD_READ_RAM);
    // A read command carries data words too: RunTransaction builds each command frame from
    // gLink.frameWords, so the set's present values go out with the request.
    LoadFrameWords(set, frame);
    // Run and record replies do not end this wait: only a generic reply is a parameter frame, and only one
    // with the sync word or the command's echo (a frame shifted by stray bytes has neither).
    const int result = RunTransaction({.command = command,
                                       .argument = frame,
                                       .awaited = frame::REPLY_GENERIC,
                                       .writtenText = Text(Msg::WaitingForParameterFrame),
                                       .checkReplyHeader = true});
    if (result != 1)
        return {-1, Text(Msg::ReplyTimeout)};
    StoreFrameWords(set, frame);
    return {1, Text(Msg::ParameterFrameReceived)};
}

ExchangeReply SendParameterFrame(const params::ParameterSet& set, int target, std::uint16_t frame) {
    const auto command =
        static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_WRITE_EEPROM : frame::CMD_WRITE_RAM);
    LoadFrameWords(set, frame);
    // With flushOutput false, bytes still queued from an earlier frame stay in the output queue.
    // checkReplyHeader keeps its default, so a generic reply ends this wait whatever its header.
    const int result =
        RunTransaction({.command = command,
                        .argument = frame,
                        .awaited = frame::REPLY_GENERIC,
                        .flushOutput = false,
                        .writtenText = frame == 0 ? Text(Msg::TransmitFrame0) : Text(Msg::TransmitFrame1)});
    return {result == 1 ? 1 : -1, result == 1 ? Text(Msg::TransmissionOk) : Text(Msg::ReplyTimeout)};
}

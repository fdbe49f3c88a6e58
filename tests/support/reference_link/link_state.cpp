/*
 * Holds the single state object through which the reference link's functions pass frames, reply
 * status and settings to each other.
 */
#include "support/reference_link/link_state.h"

LinkState gLink;

void ResetLinkState() {
    // Also removes installed sinks and restores the default time-out.
    gLink = LinkState{};
}

void Notify(ReferenceNotice where, const std::string& text) {
    if (gLink.noticeSink)
        gLink.noticeSink(where, text);
}

void SetCommandHeader(std::uint16_t command, std::uint16_t argument) {
    gLink.commandWord = command;
    gLink.argumentWord = argument;
}

/*
 * Holds the one shared link state and restores its defaults.
 */
#include "link_state.h"

LinkState gLink;

void ResetLinkState() {
    gLink = LinkState{};
}

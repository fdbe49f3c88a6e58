/*
 * Defines the global sensor profile and resets it to a value-initialised one.
 */
#include "gui/profiles/profile_state.h"

ProfileState gProfile;

void ResetProfileState() {
    gProfile = ProfileState{};
}

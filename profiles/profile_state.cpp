/*
 * Owns the one ProfileState; a reset replaces it with default values.
 */
#include "profile_state.h"

ProfileState gProfile;

void ResetProfileState() {
    gProfile = ProfileState{};
}

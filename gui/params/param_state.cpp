/*
 * Keeps one global parameter state and resets it by assigning defaults.
 */
#include "gui/params/param_state.h"

#include "gui/profiles/profile_state.h"

ParamState gParams;

void ResetParamState() {
    gParams = ParamState{};
}

void ValidateParameterSet() {
    params::Validate(gParams.set, gProfile.maxPixel);
}

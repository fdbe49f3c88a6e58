/*
 * Owns the one ParamState and moves single frames between its set and gLink.frameWords, the buffer
 * that both directions share.
 */
#include "param_state.h"

#include "link/link_state.h"
#include "profiles/profile_state.h"

ParamState gParams;

void ResetParamState() {
    gParams = ParamState{};
}

void LoadFrameWords(std::uint16_t frame) {
    params::PackFrame(gParams.set, frame, gLink.frameWords);
}

void StoreFrameWords(std::uint16_t frame) {
    params::UnpackFrame(gParams.set, frame, gLink.frameWords);
}

void ValidateParameterSet() {
    params::Validate(gParams.set, gProfile.maxPixel);
}

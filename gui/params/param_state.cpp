#include "gui/params/param_state.h"

#include "gui/profiles/profile_state.h"

ParamState gParams;

void ResetParamState() {
    gParams = ParamState{};
}

void LoadFrameWords(std::uint16_t frame) {
    LoadFrameWords(gParams.set, frame);
}

void StoreFrameWords(std::uint16_t frame) {
    StoreFrameWords(gParams.set, frame);
}

void ValidateParameterSet() {
    params::Validate(gParams.set, gProfile.maxPixel);
}

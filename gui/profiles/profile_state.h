// The profile of the identified sensor.
#pragma once
#include "core/profile.h"

extern ProfileState gProfile;
void ResetProfileState();

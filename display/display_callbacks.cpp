/*
 * Gives the display's callback registration an empty body, so calling it registers nothing.
 */
#include "display_callbacks.h"

void RegisterDisplayCallbacks() {}

/*
 * Registers the teach and reset handlers with the toolkit under their function names.
 */
#include "procedures/procedure_callbacks.h"

#include "app/toolkit.h"
#include "procedures/teach_reset.h"

void RegisterProcedureCallbacks() {
    tk::RegisterCallback("CC_ButtonTeach", &CC_ButtonTeach);
    tk::RegisterCallback("CC_ButtonReset", &CC_ButtonReset);
}

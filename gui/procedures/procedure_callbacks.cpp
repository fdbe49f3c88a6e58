/*
 * Registers the handler of the RESET button under its callback name.
 */
#include "gui/procedures/procedure_callbacks.h"

#include "gui/procedures/teach_reset.h"
#include "gui/toolkit/toolkit.h"

void RegisterProcedureCallbacks() {
    tk::RegisterCallback("CC_ButtonReset", &CC_ButtonReset);
}

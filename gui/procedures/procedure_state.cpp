/*
 * Holds a procedure state and sets it back to its defaults.
 */
#include "gui/procedures/procedure_state.h"

ProcedureState gProcedures;

void ResetProcedureState() {
    gProcedures = ProcedureState{};
}

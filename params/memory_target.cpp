/*
 * Stores the target in gParams and sets each radio button from its own comparison with it, so at
 * most one of them is on.
 */
#include "params/memory_target.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "link/parameter_exchange.h"
#include "params/param_state.h"
#include "ui/panel_ids.h"

void SelectMemoryTarget(int target) {
    gParams.memoryTarget = target;
    const int main = gShell.mainPanel;
    tk::SetCtrlInt(main, MAINPANEL_RBTRam, target == MEMORY_RAM);
    tk::SetCtrlInt(main, MAINPANEL_RBTEeprom, target == MEMORY_EEPROM);
    tk::SetCtrlInt(main, MAINPANEL_RBTFile, target == MEMORY_FILE);
}

#include "gui/params/memory_target.h"
#include "gui/shell/window.h"

#include "core/memory_target.h"
#include "gui/params/param_state.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

void SelectMemoryTarget(Window& w, int target) {
    w.params.memoryTarget = target;
    const int main = w.shell.mainPanel;
    tk::SetCtrlInt(main, MAINPANEL_RBTRam, target == MEMORY_RAM);
    tk::SetCtrlInt(main, MAINPANEL_RBTEeprom, target == MEMORY_EEPROM);
    tk::SetCtrlInt(main, MAINPANEL_RBTFile, target == MEMORY_FILE);
}

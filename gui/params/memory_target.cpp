/*
 * Stores the chosen target, then sets each of the three radio buttons to 1 or 0 by comparing with
 * it, so they follow one value.
 */
#include "gui/params/memory_target.h"
#include "gui/shell/window.h"

#include "core/memory_target.h"
#include "gui/params/param_state.h"
#include "gui/shell/main_form.h"
#include "gui/toolkit/toolkit.h"

void SelectMemoryTarget(Window& w, int target) {
    w.params.memoryTarget = target;
    const Ui::MainPanel& main = MainForm(w);
    tk::SetCtrlInt(main.ramButton, target == MEMORY_RAM);
    tk::SetCtrlInt(main.eepromButton, target == MEMORY_EEPROM);
    tk::SetCtrlInt(main.fileButton, target == MEMORY_FILE);
}

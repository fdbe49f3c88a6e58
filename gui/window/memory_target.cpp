/*
 * Stores the chosen memory and derives the three radio buttons from that one value, so a target
 * matching none of them leaves all three off.
 */
#include "gui/window/memory_target.h"
#include "gui/window/window.h"

#include "core/memory_target.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"

void SelectMemoryTarget(Window& w, int target) {
    w.params.memoryTarget = target;
    const Ui::MainPanel& main = MainForm(w);
    tk::SetCtrlInt(main.ramButton, target == MEMORY_RAM);
    tk::SetCtrlInt(main.eepromButton, target == MEMORY_EEPROM);
    tk::SetCtrlInt(main.fileButton, target == MEMORY_FILE);
}

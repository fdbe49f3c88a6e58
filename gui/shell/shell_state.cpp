/*
 * Holds one global ShellState and can return it to its defaults.
 */
#include "gui/shell/shell_state.h"

ShellState gShell;

void ResetShellState() {
    gShell = ShellState{};
}

#include "gui/shell/main_panel.h"
#include "gui/shell/window.h"

#include "core/memory_target.h"
#include "gui/params/memory_target.h"
#include "gui/params/parameter_controls.h"
#include "gui/shell/main_form.h"
#include "gui/toolkit/toolkit.h"

const Ui::MainPanel& MainForm(Window& w) {
    return w.mainWindow->form();
}

MainPanel::MainPanel(Window& window) : window_(window) {
    ui_.setupUi(this);
    wireUserActions();
}

// GET ends what the sensor does on its press and reads on its release. The three memory buttons act as one
// choice; a click on the one already chosen keeps it. Values the program sets raise none of these: the window
// sets them with the signals blocked.
void MainPanel::wireUserActions() {
    Window& w = window_;
    connect(ui_.sendButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &SendParameters));
    connect(ui_.getButton, &QAbstractButton::pressed, this, tk::CountedAction(w, &PrepareGettingParameters));
    connect(ui_.getButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &GetParameters));
    const struct {
        QAbstractButton* button;
        int target;
    } targets[] = {
        {ui_.ramButton, MEMORY_RAM}, {ui_.eepromButton, MEMORY_EEPROM}, {ui_.fileButton, MEMORY_FILE}};
    for (const auto& t : targets)
        connect(t.button, &QAbstractButton::clicked, this,
                tk::CountedAction(
                    w, [target = t.target](Window& window) { SelectMemoryTarget(window, target); }));
}

// The displays and graphs take no actions: they are listed for their names, focus and help. The analog group
// comes before the displays inside it, whose events would otherwise go to the group.
std::vector<QWidget*> MainPanel::controls() const {
    return {ui_.banner,
            ui_.logo,
            ui_.portNumberDisplay,
            ui_.measuredValueDisplay,
            ui_.lengthDisplay,
            ui_.upperToleranceMmDisplay,
            ui_.leftEdgeDisplay,
            ui_.rightEdgeDisplay,
            ui_.lowerToleranceMmDisplay,
            ui_.output1Lamp,
            ui_.output2Lamp,
            ui_.triggerPixelsDisplay,
            ui_.analogGroup,
            ui_.analogOutDisplay,
            ui_.analogMaxDisplay,
            ui_.analogMinDisplay,
            ui_.evaluationGraph,
            ui_.rollGraph,
            ui_.videoGraph,
            ui_.spareGraph,
            ui_.statusLine,
            ui_.sendButton,
            ui_.getButton,
            ui_.ramButton,
            ui_.eepromButton,
            ui_.fileButton};
}

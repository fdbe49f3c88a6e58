#include "gui/shell/main_panel.h"

MainPanel::MainPanel() {
    ui_.setupUi(this);
}

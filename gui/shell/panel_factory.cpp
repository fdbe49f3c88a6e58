#include "gui/shell/panel_factory.h"

#include "ui/panel_ids.h"

#include "ui_connect_panel.h"
#include "ui_main_panel.h"
#include "ui_para_panel1.h"
#include "ui_para_panel2.h"

namespace {

template <class Form> QWidget* Build() {
    auto* widget = new QWidget;
    Form form;
    form.setupUi(widget);
    return widget;
}

} // namespace

QWidget* CreatePanelWidget(int resourceNumber) {
    switch (resourceNumber) {
    case PANEL_MAIN:
        return Build<Ui::MainPanel>();
    case PANEL_PARA1:
        return Build<Ui::ParaPanel1>();
    case PANEL_PARA2:
        return Build<Ui::ParaPanel2>();
    case PANEL_CONNECT:
        return Build<Ui::ConnectPanel>();
    default:
        return nullptr;
    }
}

/*
 * Sets up a Designer form on a fresh widget, for the main panel alone.
 */
#include "gui/shell/panel_factory.h"

#include "ui/panel_ids.h"

#include "ui_main_panel.h"

namespace {

template <class Form> QWidget* Build() {
    auto* widget = new QWidget;
    // The form may go: the widget owns the children.
    Form form;
    form.setupUi(widget);
    return widget;
}

} // namespace

QWidget* CreatePanelWidget(int resourceNumber) {
    switch (resourceNumber) {
    case PANEL_MAIN:
        return Build<Ui::MainPanel>();
    default:
        return nullptr;
    }
}

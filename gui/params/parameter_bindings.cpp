/*
 * Holds the table that ties each bound control to its parameter field, and turns a row of it into
 * the control's widget. Callers walk ParameterBindings and pass each row to BoundControl. That
 * calls the row's own function for a page that is a panel class, and otherwise looks the control
 * up by its panel's handle and its id. Nothing is cached, so a row gives the widget that exists at
 * the time of the call.
 */
#include "gui/params/parameter_bindings.h"
#include "gui/shell/window.h"

#include "gui/procedures/calibration_panel.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

namespace {

using params::P0;
using params::P1;
using params::Para0;
using params::Para1;
using params::Wide;

// The bound controls of the pages that are panel classes.
QWidget* CcdOperationModeSwitch(Window& w) {
    // The page pointer is tested on each call because the table can be walked before the page
    // exists; the three functions below do the same.
    return w.calibrationPage ? w.calibrationPage->form().ccdOperationModeSwitch : nullptr;
}
QWidget* SlopeInput(Window& w) {
    return w.calibrationPage ? w.calibrationPage->form().slopeInput : nullptr;
}
QWidget* WidthSlopeDisplay(Window& w) {
    return w.calibrationPage ? w.calibrationPage->form().widthSlopeDisplay : nullptr;
}
QWidget* TransferModeSelector(Window& w) {
    return w.recorderPage ? w.recorderPage->form().transferModeSelector : nullptr;
}

// A row for a panel class has id 0 and names its function last. The members are filled by
// position, so such a row must spell out its conversion even when it is Plain.
const FieldBinding kBindings[] = {
    {PanelRef::Para1, PARAPANEL1_DROPanaMode, P0(&Para0::analogOutMode)},
    {PanelRef::Para1, PARAPANEL1_DROPzoomMode, P1(&Para1::analogZoomMode)},
    {PanelRef::Para1, PARAPANEL1_DROPpolarity, P0(&Para0::polarity)},
    {PanelRef::Para1, PARAPANEL1_DROPevalmode, P0(&Para0::evalMode)},
    {PanelRef::Para1, PARAPANEL1_DROPaverage, P0(&Para0::average)},
    {PanelRef::Para1, PARAPANEL1_NEDITToleranceUP, P0(&Para0::upperTolerance)},
    {PanelRef::Para1, PARAPANEL1_NEDITToleranceLO, P0(&Para0::lowerTolerance)},
    {PanelRef::Para1, PARAPANEL1_DROPtolerancemode, P1(&Para1::toleranceMode)},
    {PanelRef::Para1, PARAPANEL1_DROPintrgMode, P1(&Para1::intTriggerMode)},
    {PanelRef::Para1, PARAPANEL1_NUMtrgPix, P1(&Para1::triggerPixel)},
    {PanelRef::Para2, PARAPANEL2_SLIDEpower, P0(&Para0::power), Conversion::LiveWhenDimmed},
    {PanelRef::Para2, PARAPANEL2_DROP_PowerMode, P0(&Para0::powerMode)},
    {PanelRef::Para2, PARAPANEL2_SLIDEIntegraionTime, P1(&Para1::integrationTime)},
    {PanelRef::Para2, PARAPANEL2_DROPvthdmode, P0(&Para0::videoThdMode)},
    {PanelRef::Para2, PARAPANEL2_NEDITTeach, P0(&Para0::teachValue)},
    {PanelRef::Para2, PARAPANEL2_DROPhardware, P0(&Para0::hardwareMode)},
    {PanelRef::Para2, PARAPANEL2_SLIDEVideoThreshold, P1(&Para1::videoThdFix), Conversion::VideoThreshold},
    {PanelRef::Para2, PARAPANEL2_DROP_FilterType, P1(&Para1::filterType)},
    {PanelRef::Para2, PARAPANEL2_DROPtrigmode, P0(&Para0::extInputMode)},
    {PanelRef::Calib, 0, P0(&Para0::ccdOperationMode), Conversion::Plain, &CcdOperationModeSwitch},
    {PanelRef::Calib, 0, Wide(&Para1::umSlope), Conversion::Slope, &SlopeInput},
    {PanelRef::Calib, 0, Wide(&Para1::umSlopeWidth), Conversion::Slope, &WidthSlopeDisplay},
    {PanelRef::Recorder, 0, P1(&Para1::rs232Mode), Conversion::Plain, &TransferModeSelector},
    {PanelRef::Main, MAINPANEL_NEDITEdgeLeft, P0(&Para0::evalBegin)},
    {PanelRef::Main, MAINPANEL_NEDITEdgeRight, P0(&Para0::evalEnd)},
};

// Reads the handle from the shell at each call, so the constant table need not hold handles that
// are known only at run time.
int PanelHandle(Window& w, PanelRef panel) {
    switch (panel) {
    case PanelRef::Main:
        return w.shell.mainPanel;
    case PanelRef::Para1:
        return w.shell.paraPanel1;
    case PanelRef::Para2:
        return w.shell.paraPanel2;
    case PanelRef::Calib:
        return w.shell.calibPanel;
    case PanelRef::Recorder:
        return w.shell.recorderPanel;
    }
    return 0;
}

} // namespace

// The span refers to the constant table itself, so it can be kept and its length follows the rows.
std::span<const FieldBinding> ParameterBindings() {
    return kBindings;
}

QWidget* BoundControl(Window& w, const FieldBinding& binding) {
    // The function has to be tried first: the id of such a row is 0 and does not identify its
    // control.
    if (binding.pageControl)
        return binding.pageControl(w);
    return tk::CtrlWidget(PanelHandle(w, binding.panel), binding.control);
}

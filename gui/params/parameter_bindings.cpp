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

// The controls of the pages that are panel classes, as this table names them.
constexpr int kCcdOperationModeSwitch = 1;
constexpr int kSlopeInput = 2;
constexpr int kWidthSlopeDisplay = 3;
constexpr int kTransferModeSelector = 1;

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
    {PanelRef::Calib, kCcdOperationModeSwitch, P0(&Para0::ccdOperationMode)},
    {PanelRef::Calib, kSlopeInput, Wide(&Para1::umSlope), Conversion::Slope},
    {PanelRef::Calib, kWidthSlopeDisplay, Wide(&Para1::umSlopeWidth), Conversion::Slope},
    {PanelRef::Recorder, kTransferModeSelector, P1(&Para1::rs232Mode)},
    {PanelRef::Main, MAINPANEL_NEDITEdgeLeft, P0(&Para0::evalBegin)},
    {PanelRef::Main, MAINPANEL_NEDITEdgeRight, P0(&Para0::evalEnd)},
};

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

std::span<const FieldBinding> ParameterBindings() {
    return kBindings;
}

QWidget* BoundControl(Window& w, const FieldBinding& binding) {
    switch (binding.panel) {
    case PanelRef::Recorder:
        return w.recorderPage ? w.recorderPage->form().transferModeSelector : nullptr;
    case PanelRef::Calib: {
        if (!w.calibrationPage)
            return nullptr;
        const Ui::CalibrationPanel& form = w.calibrationPage->form();
        return binding.control == kCcdOperationModeSwitch ? static_cast<QWidget*>(form.ccdOperationModeSwitch)
               : binding.control == kSlopeInput           ? static_cast<QWidget*>(form.slopeInput)
                                                          : static_cast<QWidget*>(form.widthSlopeDisplay);
    }
    default:
        return tk::CtrlWidget(PanelHandle(w, binding.panel), binding.control);
    }
}

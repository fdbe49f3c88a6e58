#include "gui/procedures/procedure_callbacks.h"

#include "gui/procedures/objective_type.h"
#include "gui/procedures/teach_reset.h"
#include "gui/procedures/width_calibration.h"
#include "gui/toolkit/toolkit.h"

void RegisterProcedureCallbacks() {
    tk::RegisterCallback("CC_ButtonTeach", &CC_ButtonTeach);
    tk::RegisterCallback("CC_ButtonReset", &CC_ButtonReset);
    tk::RegisterCallback("CC_CheckStep1", &CC_CheckStep1);
    tk::RegisterCallback("CC_ButtonAcceptObject1", &CC_ButtonAcceptObject1);
    tk::RegisterCallback("CC_ButtonSaveCalValues", &CC_ButtonSaveCalValues);
    tk::RegisterCallback("CC_DiscardCalibration", &CC_DiscardCalibration);
    tk::RegisterCallback("CC_TBOXShowHideCalib", &CC_TBOXShowHideCalib);
    tk::RegisterCallback("CC_WriteXFLASH", &CC_WriteXFLASH);
    tk::RegisterCallback("CC_ReadXFLASH", &CC_ReadXFLASH);
}

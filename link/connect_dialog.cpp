#include "connect_dialog.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"

void OpenConnectDialogAfterFailedEcho() {
    const int dlg = gShell.connectPanel;
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGBTNConnect, 1);
    tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNAcceptComSetting, true);
    gLink.savedCommType = tk::GetCtrlInt(dlg, CONNECTPANEL_DROPCommType);
    gLink.savedPortNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    gLink.savedNetText1 = tk::GetCtrlString(dlg, CONNECTPANEL_NetAddress);
    gLink.savedNetText2 = tk::GetCtrlString(dlg, CONNECTPANEL_EDITIpAdress);
    tk::DisplayPanel(dlg);
}

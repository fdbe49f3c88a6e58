#include "gui/shell/status.h"

#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

namespace {

// Once the device has gone, the loss stays on the StatusLine while the action that was running ends: its
// time-outs and write errors would otherwise replace it in a burst of texts. Later actions show their own.
bool HeldBackAfterLoss() {
    return gLink.portLost && gShell.lossAction == tk::UserActionCount();
}

} // namespace

void ShowStatusLine(const std::string& text) {
    if (HeldBackAfterLoss())
        return;
    tk::SetCtrlString(gShell.mainPanel, MAINPANEL_StatusLine, text);
}

std::string StatusLineText() {
    return tk::GetCtrlString(gShell.mainPanel, MAINPANEL_StatusLine);
}

void SetStatusText(const std::string& text) {
    gShell.statusText = text.substr(0, kStatusTextSize);
}

const std::string& StatusText() {
    return gShell.statusText;
}

void ShowStatusText() {
    ShowStatusLine(gShell.statusText);
}

void ShowStatusTextBoth() {
    if (HeldBackAfterLoss())
        return;
    ShowStatusLine(gShell.statusText);
    tk::SetCtrlString(gShell.connectPanel, CONNECTPANEL_StatusLine, gShell.statusText);
}

void ShowLinkNotice(Notice where, const std::string& text) {
    switch (where) {
    case Notice::Line:
        ShowStatusLine(text);
        break;
    case Notice::Text:
        SetStatusText(text);
        ShowStatusText();
        break;
    case Notice::TextBoth:
        SetStatusText(text);
        ShowStatusTextBoth();
        break;
    }
}

/*
 * Writes the status texts, and keeps a device loss visible while the user action it happened in is
 * still the current one. Texts for the main line go through ShowStatusLine, which remembers them
 * and ends a warning's colour. Composed messages are first cut and stored in statusText, then
 * shown from there.
 */
#include "gui/window/status.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"

#include <cstdint>
#include <utility>

namespace {

// Once the device has gone, the loss stays on the StatusLine while the action that was running ends: its
// time-outs and write errors would otherwise replace it in a burst of texts. Later actions show their own.
bool HeldBackAfterLoss(Window& w) {
    // An empty lossAction equals no count, so nothing is held back before a loss is recorded.
    // After a loss in action 7, texts are dropped while the count is 7 and appear again at 8.
    return w.sensor.portLost() && w.shell.lossAction == w.userActions.count();
}

} // namespace

constexpr std::uint32_t kWarningColor = 0xB00000;
constexpr std::uint32_t kTextColor = 0x000000;

void ShowStatusLine(Window& w, const std::string& text) {
    if (HeldBackAfterLoss(w))
        return;
    w.shell.statusLine = text;
    tk::SetCtrlString(MainForm(w).statusLine, text);
    // Reads and clears the flag in one step, so the colour is written only when a warning was
    // showing.
    if (std::exchange(w.shell.statusWarning, false))
        tk::SetCtrlTextColor(MainForm(w).statusLine, kTextColor);
}

void ShowStatusWarning(Window& w, const std::string& text) {
    if (HeldBackAfterLoss(w))
        return;
    // Has to come before the flag and the colour are set: it resets both after an earlier warning
    // and would undo them.
    ShowStatusLine(w, text);
    w.shell.statusWarning = true;
    tk::SetCtrlTextColor(MainForm(w).statusLine, kWarningColor);
}

const std::string& StatusLineText(Window& w) {
    return w.shell.statusLine;
}

void SetStatusText(Window& w, const std::string& text) {
    w.shell.statusText = text.substr(0, kStatusTextSize);
}

const std::string& StatusText(Window& w) {
    return w.shell.statusText;
}

void ShowStatusText(Window& w) {
    ShowStatusLine(w, w.shell.statusText);
}

void ShowStatusTextBoth(Window& w) {
    // Checked here too, because the connection dialog's line is written directly, past the check
    // in ShowStatusLine.
    if (HeldBackAfterLoss(w))
        return;
    ShowStatusLine(w, w.shell.statusText);
    tk::SetCtrlString(ConnectionForm(w).statusLine, w.shell.statusText);
}

void ShowLinkNotice(Window& w, Notice where, const std::string& text) {
    switch (where) {
    case Notice::Line:
        ShowStatusLine(w, text);
        break;
    case Notice::Text:
        SetStatusText(w, text);
        ShowStatusText(w);
        break;
    case Notice::TextBoth:
        SetStatusText(w, text);
        ShowStatusTextBoth(w);
        break;
    }
}

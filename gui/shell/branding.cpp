#include "gui/shell/branding.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"
#include "gui/window/user_paths.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kBanner = 0x0080FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kVersionGap = 8;            // pixels between the program name and the version
constexpr const char* kFont = "NIDialog"; // the toolkit falls back to the default face where it is missing

QLabel* AddHeaderLabel(Window& w, std::uint32_t background, std::uint32_t textColor, const std::string& text,
                       int left, int top, int pointSize) {
    return tk::NewTextLabel(w.shell.mainPanel, text, left, top, pointSize, textColor, background, kFont);
}

} // namespace

void ShowBranding(Window& w) {
    tk::SetCtrlColor(MainForm(w).banner, kBanner);
    tk::SetCtrlPos(MainForm(w).logo, 300, 10);
    tk::DisplayImageFile(MainForm(w).logo, JoinPath(w.shell.programDir, "korva-logo.png"));
    AddHeaderLabel(w, kBanner, kWhite, "KORVA Sensor Systems", 15, 10, 11);
    AddHeaderLabel(w, kBanner, kWhite, "Phone +49 (0)000 000 00-0", 15, 25, 11);
    AddHeaderLabel(w, kBanner, kWhite, "www.korva-sensors.example", 15, 40, 11);
    QLabel* const name = AddHeaderLabel(w, kBanner, kWhite, w.shell.programName, 300, 35, 18);
    // The version stands at 450 unless the program name, in the face this system has, reaches that far.
    const tk::Rect nameRect = tk::GetCtrlRect(w.shell.mainPanel, name);
    const int versionLeft = std::max(450, nameRect.left + nameRect.width + kVersionGap);
    w.shell.versionLabel = AddHeaderLabel(w, kBanner, kWhite, w.shell.versionText, versionLeft, 42, 11);
}

// Toolkit internals shared by its parts: the registry of loaded panels (toolkit_registry.cpp), the input
// filter (toolkit_input.cpp) and the control values
// (toolkit_values.cpp). Only app/toolkit*.cpp include it.
#pragma once
#include "gui/toolkit/toolkit.h"

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QSlider;
class QToolButton;

namespace tk {

struct PanelRec {
    QWidget* widget = nullptr;
    int resource = 0;
    std::map<int, QWidget*> controls;
    HelpRequest help;
    int nextLabelId = 1000;
};

struct ComboRec {
    QToolButton* button = nullptr;
    QMenu* menu = nullptr;
};

// Everything the adapter keeps between calls: loaded panels, registered callbacks, popups.
struct Registry {
    std::map<int, PanelRec> panels;
    int nextPanel = 1;
    int failingResource = 0;
    std::map<QWidget*, ComboRec> combos;
    PopupResponder responder;
    std::vector<PopupRequest> popups;
    int actionDepth = 0;      // user actions being handled, nested ones included
    unsigned userActions = 0; // user actions that started while no other was handled
};
extern Registry gRegistry;

inline std::map<int, PanelRec>& gPanels = gRegistry.panels;
inline int& gNextPanel = gRegistry.nextPanel;
inline int& gFailingResource = gRegistry.failingResource;
inline std::map<QWidget*, ComboRec>& gCombos = gRegistry.combos;
inline PopupResponder& gResponder = gRegistry.responder;
inline std::vector<PopupRequest>& gPopups = gRegistry.popups;

// ---- registry (toolkit_registry.cpp) ------------------------------------------------------------------
// The record of a loaded panel; null for 0, negative and discarded handles. Debug builds stop at a handle
// that AdoptPanel never gave out.
PanelRec* Panel(int panel);
// The widget of a control; null when its panel is absent. Debug builds stop at an id the panel lacks.
QWidget* Ctrl(int panel, int control);
// Raises `w` above its siblings, then the child panels whose description marks them "staysOnTop" (a dialog
// inside the window) above it again: no control or page shown later covers such a dialog.
void RaiseBelowDialogs(QWidget* w);

// ---- input (toolkit_input.cpp) ------------------------------------------------------------------------
// Marks a widget as part of a panel (and control, when `control` is 0 or above) and filters its input.
void Tag(QWidget* w, int panel, int control);
// Tags one control for the input filter (help requests, Return and Enter on a button); its class connects
// its actions. A number is taken when its entry is finished.
void WireControl(QWidget* w, int panel, int control);

// ---- values (toolkit_values.cpp) ----------------------------------------------------------------------
QColor ToColor(std::uint32_t rgb);
// Shows a slider's value in the label beside it, when it has one.
void SyncSliderLabel(QSlider* slider);

} // namespace tk

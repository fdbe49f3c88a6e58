// Toolkit internals shared by its parts: the registry of adopted panels (toolkit_registry.cpp), the input
// filter (toolkit_input.cpp) and the control values (toolkit_values.cpp). Only gui/toolkit/*.cpp include it.
#pragma once
#include "gui/toolkit/toolkit.h"

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSlider;

namespace tk {

// What the toolkit keeps of an adopted panel, on the panel itself: it goes with the panel's widget.
class PanelRec : public QObject {
  public:
    using QObject::QObject;
    std::vector<QWidget*> controls; // in the order the panel class gave them
    HelpRequest help;
};

// ---- registry (toolkit_registry.cpp) ------------------------------------------------------------------
// The record of an adopted panel; null for any other widget.
PanelRec* Panel(const QWidget* panel);
// Raises `w` above its siblings, then the child panels whose description marks them "staysOnTop" (a dialog
// inside the window) above it again: no control or page shown later covers such a dialog.
void RaiseBelowDialogs(QWidget* w);

// ---- input (toolkit_input.cpp) ------------------------------------------------------------------------
// Marks a widget as part of `panel` (and of `control`, when it is not null) and filters its input.
void Tag(QWidget* w, QWidget* panel, QWidget* control);
// The panel and the control a tagged widget belongs to (null when it is none).
QWidget* TaggedPanel(const QWidget* w);
QWidget* TaggedControl(const QWidget* w);
// Tags one control and its parts for the input filter (help requests, Return and Enter on a button); its
// class connects its actions. A number is taken when its entry is finished.
void WireControl(QWidget* control, QWidget* panel);

// ---- values (toolkit_values.cpp) ----------------------------------------------------------------------
QColor ToColor(std::uint32_t rgb);
// Shows a slider's value in the label beside it, when it has one.
void SyncSliderLabel(QSlider* slider);

} // namespace tk

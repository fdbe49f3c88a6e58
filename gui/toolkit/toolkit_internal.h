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
#include <utility>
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

// What the toolkit keeps of a widget lives on the widget: a child object of `Record`'s type, found through
// the property `key`, which only the toolkit sets and always to such a record. Null when there is none.
template <class Record> Record* RecordOn(const QObject* owner, const char* key) {
    return owner ? static_cast<Record*>(owner->property(key).value<QObject*>()) : nullptr;
}
// Makes the record of `owner` under `key`, a child of `owner` that goes with it.
template <class Record, class Owner, class... Arguments>
Record& AttachRecord(Owner* owner, const char* key, Arguments&&... arguments) {
    auto* record = new Record(owner, std::forward<Arguments>(arguments)...);
    owner->setProperty(key, QVariant::fromValue<QObject*>(record));
    return *record;
}
// Takes the record of `owner` away.
inline void DropRecord(QObject* owner, const char* key) {
    delete owner->property(key).value<QObject*>();
    owner->setProperty(key, QVariant());
}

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

// ---- drawing frames (toolkit_graph.cpp) ---------------------------------------------------------------
// Each window draws its graphs' replots and its repaints together in frames, at most about 60 a second, in
// the event pass after the change that asked for them. A window drawn in frames holds back its repaints
// until then; AdoptPanel and DiscardPanel start and stop that for a top-level panel.
void DrawInFrames(QWidget* window);
void StopDrawingInFrames(QWidget* window);

// ---- values (toolkit_values.cpp) ----------------------------------------------------------------------
QColor ToColor(std::uint32_t rgb);
// The item values a panel's designer file gives its selectors, taken into the items' data.
void TakeDesignedItemValues(QWidget* panel);
// Shows a slider's value in the label beside it, when it has one.
void SyncSliderLabel(QSlider* slider);

} // namespace tk

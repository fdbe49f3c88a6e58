/*
 * Puts an interface of integer handles, control ids and events over Qt widgets. LoadPanel builds a
 * panel, collects its controls by id, tags them and connects their signals; user input then goes
 * through the event filter or a signal handler to Dispatch, which finds the callback by the
 * control's object name. The get and set calls look up the widget and act by its kind, and the
 * value setters block signals so that changes by the program raise no event. One registry holds
 * the panels, callbacks and popups, and ResetToolkitState empties it.
 */
#include "toolkit.h"

#include "app/panel_factory.h"
#include "app/toolkit_scale.h"
#include "link/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QToolButton>
#include <QWindow>

#include <cassert>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>

namespace tk {

namespace {

// One loaded panel. The widget pointers do not own: Qt's parent tree holds the controls, and
// DiscardPanel deletes the panel widget.
struct PanelRec {
    QWidget* widget = nullptr;
    int resource = 0;
    std::map<int, QWidget*> controls;
    PanelCallback callback = nullptr;
    void* callbackData = nullptr;
    // Ids for labels made at run time. They must stay clear of the panel's own control ids, since
    // the map holds one widget for each id.
    int nextLabelId = 1000;
};

// The drop-down added to a line edit. The menu is a child of the button, so deleting the button
// removes both.
struct ComboRec {
    QToolButton* button = nullptr;
    QMenu* menu = nullptr;
};

// A commit that arrives while the same control's left-click callback is still running is held back until
// that callback returns, so a button's press always finishes before its release is handled. So is a mouse
// release (a quick tap, whose release waits while the press's callback processes events): delivered
// before the control has seen the press, it would leave a button held down and never clicked.
struct PendingClick {
    int panel = 0;
    int control = 0;
    bool commitHeld = false;
    // A guarded pointer, because the callback may delete the widget before the release can be
    // delivered.
    QPointer<QWidget> releaseTarget;
    // A clone of the event, since Qt's own event ends with its delivery. The pointer is shared so
    // that the record can be copied.
    std::shared_ptr<QEvent> release;
};

// Everything the adapter keeps between calls: loaded panels, registered callbacks, popups.
struct Registry {
    std::map<int, PanelRec> panels;
    // Handles start at 1, leaving 0 to mean no parent and negative values to mean a failed load.
    int nextPanel = 1;
    int failingResource = 0;
    std::map<std::string, CtrlCallback> callbacks;
    std::map<QWidget*, ComboRec> combos;
    PopupResponder responder;
    // Popups are recorded here until ClearPopupsShown, whether a responder answers them or a
    // window is shown.
    std::vector<PopupRequest> popups;
    // Left clicks whose callbacks are running, the newest last. There can be several, because a
    // callback that processes events can let another click in.
    std::vector<PendingClick> leftClicks;
};
Registry gRegistry;

// These names refer to the members of gRegistry. A reset assigns into the same object, so they
// stay valid after it.
std::map<int, PanelRec>& gPanels = gRegistry.panels;
int& gNextPanel = gRegistry.nextPanel;
int& gFailingResource = gRegistry.failingResource;
std::map<std::string, CtrlCallback>& gCallbacks = gRegistry.callbacks;
std::map<QWidget*, ComboRec>& gCombos = gRegistry.combos;
PopupResponder& gResponder = gRegistry.responder;
std::vector<PopupRequest>& gPopups = gRegistry.popups;
std::vector<PendingClick>& gLeftClicks = gRegistry.leftClicks;

// Colours are packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
QColor ToColor(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
std::uint32_t FromColor(const QColor& c) {
    return (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
           static_cast<std::uint32_t>(c.blue());
}

// Debug builds stop at a panel handle that LoadPanel never gave out; 0 and negative handles (no panel, a
// failed load) and discarded panels are looked up as absent.
PanelRec* Panel(int panel) {
    auto it = gPanels.find(panel);
    assert((it != gPanels.end() || panel <= 0 || panel < gNextPanel) && "unknown panel handle");
    return it == gPanels.end() ? nullptr : &it->second;
}

// Gives one value for each item, taken from the comma-separated property; an item with no readable
// number uses its index. Three items with "5,x" give 5, 1, 2. Empty parts are dropped, so "5,,7"
// gives 7 to the second item.
std::vector<int> ItemValues(const QComboBox* combo) {
    std::vector<int> values;
    const QString listed = combo->property("itemValues").toString();
    const QStringList parts = listed.split(',', Qt::SkipEmptyParts);
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        const int v = i < parts.size() ? parts[i].trimmed().toInt(&ok) : 0;
        values.push_back(ok ? v : i);
    }
    return values;
}

void StoreItemValues(QComboBox* combo, const std::vector<int>& values) {
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    combo->setProperty("itemValues", parts.join(','));
}

// The label is found by name, the slider's object name plus "_value", under the same parent. A
// slider without one is left alone.
void SyncSliderLabel(QSlider* slider) {
    if (auto* label = slider->parentWidget()
                          ? slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_value")
                          : nullptr)
        label->setText(QString::number(slider->value()));
}

// Declared ahead because Commit calls it; the default arguments belong here and may not be
// repeated at the definition.
int Dispatch(int panel, int control, int event, int d1 = 0, int d2 = 0);

// Delivers a commit, or holds it back while the control's left click is still being handled.
void Commit(int panel, int control) {
    for (auto& click : gLeftClicks) {
        if (click.panel == panel && click.control == control) {
            click.commitHeld = true;
            return;
        }
    }
    Dispatch(panel, control, EVENT_COMMIT);
}

// Unknown panels or controls, disabled controls and controls without a callback give 0, the same
// as a callback that returns 0.
int Dispatch(int panel, int control, int event, int d1, int d2) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return 0;
    auto it = rec->controls.find(control);
    if (it == rec->controls.end())
        return 0;
    QWidget* w = it->second;
    // A dimmed control still answers the right click, so its help stays within reach.
    if (!w->isEnabled() && event != EVENT_RIGHT_CLICK)
        return 0;
    // The name is looked up at each event, so a callback registered after the panel was loaded
    // takes effect too.
    auto cb = gCallbacks.find(w->objectName().toStdString());
    if (cb == gCallbacks.end() || !cb->second)
        return 0;
    if (event != EVENT_LEFT_CLICK)
        return cb->second(panel, control, event, nullptr, d1, d2);
    // Entered before the callback runs, so that a commit or release arriving meanwhile finds this
    // entry and waits.
    gLeftClicks.push_back({panel, control, false, {}, {}});
    const int result = cb->second(panel, control, event, nullptr, d1, d2);
    PendingClick done;
    // Nested clicks may have changed the vector during the callback, so the entry is searched for
    // again, from the end to meet the newest first. An index or reference kept from before could
    // be stale.
    for (auto i = gLeftClicks.size(); i-- > 0;) {
        if (gLeftClicks[i].panel == panel && gLeftClicks[i].control == control) {
            done = gLeftClicks[i];
            // The entry is copied and removed before anything held back is delivered; otherwise
            // the commit below would find it and be held again.
            gLeftClicks.erase(gLeftClicks.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // The release goes to the back of the queue: the press is handed on to the control first.
    if (done.release && done.releaseTarget)
        QCoreApplication::postEvent(done.releaseTarget, done.release->clone());
    // The mark is a flag, so several commits held during one callback are delivered as one.
    if (done.commitHeld)
        Dispatch(panel, control, EVENT_COMMIT);
    return result;
}

// A button pressed from the keyboard gets the events of a mouse click, its press as the left click: Space
// presses it and its release commits, as Qt's own handling does; Return and Enter click it at once.
// Returns false for any other key.
bool ActivateButtonByKey(QWidget* w, const QKeyEvent* ke, int panel, int control) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    // Auto-repeat is refused below so that a held key counts as one press, and modifiers are
    // refused except the keypad one, which the keypad's Enter carries.
    const bool activation =
        ke->key() == Qt::Key_Space || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (!button || !activation || !button->isEnabled() || ke->isAutoRepeat() ||
        (ke->modifiers() & ~Qt::KeypadModifier))
        return false;
    Dispatch(panel, control, EVENT_LEFT_CLICK);
    if (ke->key() != Qt::Key_Space) {
        const QPointer<QAbstractButton> alive(button);
        // The left-click callback may have disabled the button, in which case no click follows.
        // click() emits clicked, and the handler from WireControl turns that into the commit.
        if (alive && alive->isEnabled())
            alive->click();
    }
    return true;
}

// Turns Qt's input on panels and controls into the toolkit's events.
class InputFilter : public QObject {
  public:
    // Returning true ends the event here; false lets it go on to the widget, which is needed
    // wherever Qt's own behaviour should follow.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        // Inner widgets carry the tags of their control, so a press on the line edit of a spin box
        // counts as one on the spin box.
        const QVariant panelProp = w->property("tkPanel");
        if (!panelProp.isValid())
            return false;
        const int panel = panelProp.toInt();
        const QVariant ctrlProp = w->property("tkCtrl");
        switch (ev->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(ev);
            if (!ctrlProp.isValid())
                return false;
            const int ctrl = ctrlProp.toInt();
            if (me->button() == Qt::RightButton) {
                // The first data value is y and the second x, both relative to the widget that was
                // hit.
                Dispatch(panel, ctrl, EVENT_RIGHT_CLICK, static_cast<int>(me->position().y()),
                         static_cast<int>(me->position().x()));
                return true;
            }
            if (me->button() == Qt::LeftButton)
                Dispatch(panel, ctrl, EVENT_LEFT_CLICK, static_cast<int>(me->position().y()),
                         static_cast<int>(me->position().x()));
            // The press goes on after the callback, so the control still reacts to it.
            return false;
        }
        case QEvent::MouseButtonRelease: {
            if (!ctrlProp.isValid() || static_cast<QMouseEvent*>(ev)->button() != Qt::LeftButton)
                return false;
            for (auto& click : gLeftClicks) {
                // The first release during the callback is kept for Dispatch to post later.
                // Outside a running left click the event passes straight through.
                if (click.panel == panel && click.control == ctrlProp.toInt() && !click.release) {
                    click.releaseTarget = w;
                    click.release.reset(ev->clone());
                    return true;
                }
            }
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(ev);
            // Qt reports the second press of a double click under this type, so left ones are
            // passed on to keep the control responding to quick clicks.
            if (me->button() != Qt::RightButton)
                return false;
            if (ctrlProp.isValid())
                Dispatch(panel, ctrlProp.toInt(), EVENT_RIGHT_DOUBLE_CLICK);
            else
                CallPanelCallback(panel, EVENT_RIGHT_DOUBLE_CLICK);
            return true;
        }
        case QEvent::KeyPress: {
            if (!ctrlProp.isValid())
                return false;
            auto* ke = static_cast<QKeyEvent*>(ev);
            const int ctrl = ctrlProp.toInt();
            if (ke->key() == Qt::Key_F1) { // help without a mouse: F1 acts as the right click
                // A held F1 asks for help once, while its repeats are still swallowed.
                if (!ke->isAutoRepeat())
                    Dispatch(panel, ctrl, EVENT_RIGHT_CLICK, 0, 0);
                return true;
            }
            // Return and Enter have already clicked the button and end here. Space has to go on,
            // or the button would never be pressed and released.
            if (ActivateButtonByKey(w, ke, panel, ctrl))
                return ke->key() != Qt::Key_Space; // Qt presses the button on Space
            // The key is reported first and then reaches the control, whatever the callback
            // returns.
            Dispatch(panel, ctrl, EVENT_KEYPRESS, ke->key(), 0);
            return false;
        }
        case QEvent::Close:
            if (ctrlProp.isValid())
                return false;
            // The window stays open unless the panel's callback takes it down itself.
            ev->ignore();
            CallPanelCallback(panel, EVENT_CLOSE);
            return true;
        case QEvent::Resize:
            if (!ctrlProp.isValid() && w->isWindow()) {
                // The contents are scaled before the callback, which can then work with the new
                // layout. Child panels are not windows and raise no size event.
                Rescale(w);
                CallPanelCallback(panel, EVENT_PANEL_SIZE);
            }
            return false;
        case QEvent::ContextMenu:
            return ctrlProp.isValid(); // right clicks are handled on the press
        default:
            return false;
        }
    }
};

InputFilter* Filter() {
    // One filter serves all widgets. It is created on first use and never deleted, so it outlives
    // every widget it is installed on.
    static InputFilter* filter = new InputFilter;
    return filter;
}

// A negative control number marks the panel itself, which then has no tkCtrl property; eventFilter
// tells the two apart by that.
void Tag(QWidget* w, int panel, int control) {
    w->setProperty("tkPanel", panel);
    if (control >= 0)
        w->setProperty("tkCtrl", control);
    w->installEventFilter(Filter());
}

// Connects the user-action signals of one control; values set by the program raise no event.
void WireControl(QWidget* w, int panel, int control) {
    Tag(w, panel, control);
    // Qt sends input to the innermost widget, so the parts of a compound control need the same
    // tags and filter.
    for (QWidget* child : w->findChildren<QWidget*>())
        Tag(child, panel, control);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // activated is emitted for a user's choice, even of the item already selected, and not
        // when the program sets the index.
        QObject::connect(combo, &QComboBox::activated, combo, [panel, control](int) {
            Dispatch(panel, control, EVENT_VAL_CHANGED);
            Commit(panel, control);
        });
        // A typed entry: value changed while typing, commit when the entry is finished.
        if (QLineEdit* edit = combo->lineEdit()) {
            QObject::connect(edit, &QLineEdit::textEdited, combo, [panel, control](const QString&) {
                Dispatch(panel, control, EVENT_VAL_CHANGED);
            });
            QObject::connect(edit, &QLineEdit::editingFinished, combo,
                             [panel, control]() { Commit(panel, control); });
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        // Without keyboard tracking the value changes once when the entry is finished, not at each
        // typed digit.
        spin->setKeyboardTracking(false);
        // valueChanged also fires for values set by the program, so the setters have to block the
        // signals.
        QObject::connect(spin, &QSpinBox::valueChanged, spin,
                         [panel, control](int) { Dispatch(panel, control, EVENT_VAL_CHANGED); });
        QObject::connect(spin, &QSpinBox::editingFinished, spin,
                         [panel, control]() { Commit(panel, control); });
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        dspin->setKeyboardTracking(false);
        QObject::connect(dspin, &QDoubleSpinBox::valueChanged, dspin,
                         [panel, control](double) { Dispatch(panel, control, EVENT_VAL_CHANGED); });
        QObject::connect(dspin, &QDoubleSpinBox::editingFinished, dspin,
                         [panel, control]() { Commit(panel, control); });
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
        SyncSliderLabel(slider);
        QObject::connect(slider, &QSlider::valueChanged, slider, [slider, panel, control](int) {
            SyncSliderLabel(slider);
            Dispatch(panel, control, EVENT_VAL_CHANGED);
            // While the handle is dragged the commit waits for its release; a step by key or wheel
            // commits at once.
            if (!slider->isSliderDown())
                Commit(panel, control);
        });
        QObject::connect(slider, &QSlider::sliderReleased, slider,
                         [panel, control]() { Commit(panel, control); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(button, &QAbstractButton::clicked, button, [button, panel, control](bool) {
            // A checkable button reports its new value before the commit, while a plain one sends
            // the commit alone.
            if (button->isCheckable())
                Dispatch(panel, control, EVENT_VAL_CHANGED);
            Commit(panel, control);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [panel, control](const QString&) { Dispatch(panel, control, EVENT_VAL_CHANGED); });
        // A text field commits on Return or Enter; leaving the field does not commit it.
        QObject::connect(edit, &QLineEdit::returnPressed, edit,
                         [panel, control]() { Commit(panel, control); });
    }
    // Plain text format keeps Qt from taking a text with angle brackets for markup.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setTextFormat(Qt::PlainText);
}

// Gives null for an absent panel or an unknown id; release builds rely on the callers' null tests,
// as the assertion is gone there.
QWidget* Ctrl(int panel, int control) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return nullptr;
    auto it = rec->controls.find(control);
    // Debug builds stop at a control id that the panel does not have.
    assert(it != rec->controls.end() && "unknown control id");
    return it == rec->controls.end() ? nullptr : it->second;
}

bool IsLed(const QWidget* w) {
    return w->property("led").toBool();
}

void PaintLed(QLabel* led) {
    // State and colour are kept as properties and the style is rebuilt from them. An LED with no
    // colour set lights up green, and one that is off is dark grey.
    const bool on = led->property("ledOn").toBool();
    const QVariant onColor = led->property("ledColor");
    const std::uint32_t color = onColor.isValid() ? onColor.toUInt() : 0x00FF00u;
    const QColor c = on ? ToColor(color) : QColor(0x40, 0x40, 0x40);
    led->setStyleSheet(
        QString("background-color: %1; border: 1px solid #202020; border-radius: 3px;").arg(c.name()));
}

} // namespace

// ---- callbacks ----------------------------------------------------------------------------------------

void RegisterCallback(const std::string& name, CtrlCallback cb) {
    // A later registration under the same name replaces the earlier one.
    gCallbacks[name] = cb;
}

void RegisterCallbackIfAbsent(const std::string& name, CtrlCallback cb) {
    // emplace leaves an existing entry as it is, even one that holds a null callback.
    gCallbacks.emplace(name, cb);
}

void InstallPanelCallback(int panel, PanelCallback cb, void* callbackData) {
    if (PanelRec* rec = Panel(panel)) {
        rec->callback = cb;
        rec->callbackData = callbackData;
    }
}

int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2) {
    // A commit goes through Commit so that it can be held back during a left click; its callback's
    // result is not available, and 0 is returned.
    if (event == EVENT_COMMIT) {
        Commit(panel, control);
        return 0;
    }
    return Dispatch(panel, control, event, eventData1, eventData2);
}

std::string GetCtrlCallbackName(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    return w ? w->objectName().toStdString() : std::string();
}

int CallPanelCallback(int panel, int event, int eventData1, int eventData2) {
    PanelRec* rec = Panel(panel);
    if (!rec || !rec->callback)
        return 0;
    return rec->callback(panel, event, rec->callbackData, eventData1, eventData2);
}

// ---- panels -------------------------------------------------------------------------------------------

void SetPanelLoadFailure(int resourceNumber) {
    // Makes LoadPanel fail for one resource number; 0 switches this off.
    gFailingResource = resourceNumber;
}

// Returns a new handle, or -1 if the parent is unknown or the panel cannot be built.
int LoadPanel(int parentPanel, int resourceNumber) {
    if (resourceNumber == gFailingResource && gFailingResource != 0)
        return -1;
    QWidget* parent = nullptr;
    if (parentPanel != 0) {
        PanelRec* p = Panel(parentPanel);
        if (!p)
            return -1;
        parent = p->widget;
    }
    QWidget* w = CreatePanelWidget(resourceNumber);
    if (!w)
        return -1;
    // The counter only goes up, so the handle of a discarded panel is not given to another until
    // ResetToolkitState.
    const int handle = gNextPanel++;
    PanelRec rec;
    rec.widget = w;
    rec.resource = resourceNumber;
    // Controls are collected before the panel is put into its parent, so that a page never sees the
    // controls of another page.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        const QVariant id = child->property("ctrlId");
        if (id.isValid())
            rec.controls[id.toInt()] = child;
    }
    Tag(w, handle, -1);
    for (auto& [id, ctrl] : rec.controls)
        WireControl(ctrl, handle, id);
    if (parent) {
        w->setParent(parent);
        // A child panel stays hidden until DisplayPanel is called for it.
        w->hide();
    } else {
        DrawInFrames(w);
    }
    RegisterScaling(w);
    // The record is stored last. An event raised while the panel is still being wired finds no
    // record, and Dispatch ignores it.
    gPanels[handle] = rec;
    return handle;
}

void DiscardPanel(int panel) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return;
    // Kept separately because rec dangles once its entry is erased below.
    QWidget* w = rec->widget;
    // Child panels go with their parent: forget every handle whose widget lies inside this one.
    for (auto it = gPanels.begin(); it != gPanels.end();) {
        if (it->first != panel && w->isAncestorOf(it->second.widget))
            it = gPanels.erase(it);
        else
            ++it;
    }
    // Drop-down records are keyed by the line edit's pointer and have to go before it does; the
    // buttons themselves are deleted with their parent.
    for (auto it = gCombos.begin(); it != gCombos.end();) {
        if (w->isAncestorOf(it->first))
            it = gCombos.erase(it);
        else
            ++it;
    }
    // The record goes before the widget, so an event raised during destruction no longer finds the
    // panel.
    gPanels.erase(panel);
    StopDrawingInFrames(w);
    delete w;
}

void DisplayPanel(int panel) {
    if (PanelRec* rec = Panel(panel)) {
        rec->widget->show();
        // A page is raised above its siblings on every platform, a window only where there is a
        // window system.
        if (!rec->widget->isWindow() || QGuiApplication::platformName() != "offscreen")
            rec->widget->raise();
    }
}

void HidePanel(int panel) {
    if (PanelRec* rec = Panel(panel))
        rec->widget->hide();
}

bool IsPanelVisible(int panel) {
    PanelRec* rec = Panel(panel);
    return rec && rec->widget->isVisible();
}

void SetPanelPos(int panel, int top, int left) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return;
    // A window is placed in screen coordinates and keeps its size; a page is placed in design
    // units, which are scaled to the window.
    if (rec->widget->isWindow())
        rec->widget->setGeometry(left, top, rec->widget->width(), rec->widget->height());
    else
        MoveInDesign(rec->widget, QPoint(left, top));
}

void SetPanelSize(int panel, int height, int width) {
    if (PanelRec* rec = Panel(panel))
        rec->widget->resize(width, height);
}

Rect GetPanelRect(int panel) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return {};
    // A page's place in its window is in design units; a window's is on the screen.
    const QRect g = rec->widget->isWindow() ? rec->widget->geometry() : DesignRect(rec->widget);
    return {g.y(), g.x(), g.height(), g.width()};
}

bool IsPanelMaximized(int panel) {
    PanelRec* rec = Panel(panel);
    return rec && rec->widget->isMaximized();
}

void MaximizePanel(int panel) {
    // Adds the maximised flag to the present state instead of replacing the other flags.
    if (PanelRec* rec = Panel(panel))
        rec->widget->setWindowState(rec->widget->windowState() | Qt::WindowMaximized);
}

void CenterPanel(int panel) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return;
    QScreen* screen = rec->widget->screen() ? rec->widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out task bars. With 1920 pixels available, a window 1280 wide
    // starts 320 from the left edge of that area.
    const QRect avail = screen->availableGeometry();
    const QSize size = rec->widget->size();
    rec->widget->setGeometry(avail.x() + (avail.width() - size.width()) / 2,
                             avail.y() + (avail.height() - size.height()) / 2, size.width(), size.height());
}

void SetActivePanel(int panel) {
    if (PanelRec* rec = Panel(panel)) {
        // Platforms without a window system (offscreen tests) cannot activate windows.
        if (QGuiApplication::platformName() != "offscreen") {
            rec->widget->raise();
            rec->widget->activateWindow();
        }
    }
}

void SetActiveCtrl(int panel, int control) {
    if (QWidget* w = Ctrl(panel, control))
        w->setFocus(Qt::OtherFocusReason);
}

int GetActiveCtrl(int panel) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return -1;
    // focusWidget also gives the widget that last took the focus inside the panel while its window
    // is inactive.
    QWidget* focus = rec->widget->focusWidget();
    // The focus may sit on an inner widget, such as the line edit of an editable combo box, so
    // ancestors count as well.
    for (auto& [id, w] : rec->controls)
        if (w == focus || (focus && w->isAncestorOf(focus)))
            return id;
    return -1;
}

QWidget* PanelWidget(int panel) {
    PanelRec* rec = Panel(panel);
    return rec ? rec->widget : nullptr;
}

QWidget* CtrlWidget(int panel, int control) {
    return Ctrl(panel, control);
}

// ---- controls -----------------------------------------------------------------------------------------

int GetCtrlInt(int panel, int control) {
    // Converts by kind of control. A list gives the value stored for its selected item, not the
    // index, and 0 when nothing is selected.
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return 0;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int i = combo->currentIndex();
        const auto values = ItemValues(combo);
        return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : 0;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return spin->value();
    // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return static_cast<int>(std::lround(dspin->value()));
    if (auto* slider = qobject_cast<QSlider*>(w))
        return slider->value();
    // A button that cannot be checked reads as 0.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isCheckable() && button->isChecked() ? 1 : 0;
    if (IsLed(w))
        return w->property("ledOn").toBool() ? 1 : 0;
    // Text controls are read as numbers by GetCtrlDouble. The two functions call each other, but
    // it sends back only kinds already handled above, so the calls end.
    return static_cast<int>(std::lround(GetCtrlDouble(panel, control)));
}

std::uint16_t GetCtrlU16(int panel, int control) {
    // Keeps the low 16 bits: -1 reads as 65535 and 65536 as 0.
    return static_cast<std::uint16_t>(GetCtrlInt(panel, control));
}

double GetCtrlDouble(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return 0.0;
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return dspin->value();
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QSlider*>(w) ||
        qobject_cast<QAbstractButton*>(w) || IsLed(w))
        return GetCtrlInt(panel, control);
    // Text that is not a number gives 0. The decimal sign is a point whatever the locale.
    return QString::fromStdString(GetCtrlString(panel, control)).trimmed().toDouble();
}

std::string GetCtrlString(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return {};
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return text->toPlainText().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText().toStdString();
    // The text of a spin box includes its prefix and suffix, so a number is better read with
    // GetCtrlInt or GetCtrlDouble.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    return {};
}

void SetCtrlInt(int panel, int control, int value) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    // Blocks the signals until the function returns, so a value set by the program does not come
    // back as an event.
    const QSignalBlocker block(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The value is searched among the stored item values; if two items share it, the first is
        // selected.
        const auto values = ItemValues(combo);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == value) {
                combo->setCurrentIndex(static_cast<int>(i));
                return;
            }
        }
        return; // a value that is not in the list leaves the selection as it is
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value);
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        dspin->setValue(value);
    else if (auto* slider = qobject_cast<QSlider*>(w)) {
        slider->setValue(value);
        // The blocked valueChanged would have updated the label, so it is done by hand.
        SyncSliderLabel(slider);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setChecked(value != 0);
    else if (IsLed(w)) {
        w->setProperty("ledOn", value != 0);
        PaintLed(static_cast<QLabel*>(w));
    } else
        SetCtrlString(panel, control, std::to_string(value));
}

void SetCtrlDouble(int panel, int control, double value) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        const QSignalBlocker block(w);
        dspin->setValue(value);
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QSlider*>(w) ||
               qobject_cast<QAbstractButton*>(w) || IsLed(w)) {
        // These kinds hold whole numbers, so 2.6 is set as 3.
        SetCtrlInt(panel, control, static_cast<int>(std::lround(value)));
    } else {
        // The text gets the control's precision: with the default of 3 digits, 1.5 is shown as
        // 1.500.
        SetCtrlString(panel, control,
                      QString::number(value, 'f', GetCtrlPrecision(panel, control)).toStdString());
    }
}

void SetCtrlString(int panel, int control, const std::string& text) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    const QSignalBlocker block(w);
    const QString t = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(t);
        // A text longer than the field shows its beginning, not its end.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(t);
        if (label->property("autoSize").toBool() || label->objectName().startsWith("CC_HelpText")) {
            // The label first takes the size of its new text, and that size is then handed to the
            // scaling code.
            label->adjustSize();
            AdoptSize(label);
        }
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        box->setPlainText(t);
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The match is exact and case-sensitive. A text not in the list is taken only by an
        // editable box; otherwise the selection stays.
        const int i = combo->findText(t);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(t);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(t);
}

void SetCtrlDimmed(int panel, int control, bool dimmed) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    w->setEnabled(!dimmed);
    // The number beside a slider is a separate label and has to be dimmed along with it.
    if (auto* slider = qobject_cast<QSlider*>(w))
        if (auto* label = slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_value"))
            label->setEnabled(!dimmed);
}

bool IsCtrlDimmed(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    return w && !w->isEnabled();
}

void SetCtrlVisible(int panel, int control, bool visible) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    w->setVisible(visible);
    // Controls can overlap, so one that is shown is also put in front of its siblings.
    if (visible)
        w->raise();
    if (auto* slider = qobject_cast<QSlider*>(w))
        if (auto* label = slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_value"))
            label->setVisible(visible);
}

bool IsCtrlVisible(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    // isHidden tells the control's own setting, so a control on a hidden panel still counts as
    // visible; isVisible would say no.
    return w && !w->isHidden();
}

void SetCtrlPos(int panel, int control, int left, int top) {
    if (QWidget* w = Ctrl(panel, control))
        MoveInDesign(w, QPoint(left, top));
}

Rect GetCtrlRect(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return {};
    // Controls inside group boxes report their position relative to the panel, in design units.
    QPoint topLeft;
    const QWidget* panelWidget = PanelWidget(panel);
    // Adds up the offsets of the enclosing widgets: a control at 10, 20 in a group box at 100, 50
    // is reported at left 110, top 70.
    for (const QWidget* x = w; x && x != panelWidget; x = x->parentWidget())
        topLeft += DesignRect(x).topLeft();
    const QRect r = DesignRect(w);
    return {topLeft.y(), topLeft.x(), r.height(), r.width()};
}

void SetCtrlMin(int panel, int control, int minimum) {
    QWidget* w = Ctrl(panel, control);
    const QSignalBlocker block(w);
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setMinimum(minimum);
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        dspin->setMinimum(minimum);
    else if (auto* slider = qobject_cast<QSlider*>(w)) {
        slider->setMinimum(minimum);
        // A higher minimum can push the value up while the signals are blocked, so the label is
        // refreshed here.
        SyncSliderLabel(slider);
    }
}

void SetCtrlPrecision(int panel, int control, int digits) {
    QWidget* w = Ctrl(panel, control);
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        // Fewer decimals can round the value, which would otherwise raise a change event.
        const QSignalBlocker block(w);
        dspin->setDecimals(digits);
    } else if (w) {
        // Other controls have no precision of their own; it is stored for SetCtrlDouble to use
        // when it formats the text.
        w->setProperty("precision", digits);
    }
}

int GetCtrlPrecision(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return dspin->decimals();
    const QVariant p = w ? w->property("precision") : QVariant();
    return p.isValid() ? p.toInt() : 3;
}

void SetCtrlTooltip(int panel, int control, const std::string& text) {
    if (QWidget* w = Ctrl(panel, control))
        w->setToolTip(QString::fromStdString(text));
}

std::string GetCtrlTooltip(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    return w ? w->toolTip().toStdString() : std::string();
}

// A style sheet overrides the palette and the font once the widget is polished again: the background, and
// the text colour and weight when the program set them, all go into it.
static void RestyleFrame(QWidget* w) {
    // The whole sheet is rebuilt from the stored properties, so a later change of colour keeps the
    // weight set earlier. A property never set adds nothing.
    QString sheet;
    if (const QVariant c = w->property("tkColor"); c.isValid())
        sheet += QString("background-color: %1;").arg(ToColor(c.toUInt()).name());
    if (const QVariant c = w->property("tkTextColor"); c.isValid())
        sheet += QString(" color: %1;").arg(ToColor(c.toUInt()).name());
    if (const QVariant b = w->property("tkBold"); b.isValid())
        sheet += b.toBool() ? QString(" font-weight: bold;") : QString(" font-weight: normal;");
    w->setStyleSheet(sheet);
}

void SetCtrlColor(int panel, int control, std::uint32_t rgb) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    // Stored so that GetCtrlColor can return the exact value and RestyleFrame can build it into a
    // sheet.
    w->setProperty("tkColor", rgb);
    if (IsLed(w)) {
        w->setProperty("ledColor", rgb);
        PaintLed(static_cast<QLabel*>(w));
        // An LED takes the colour for its lit state; the palette is not involved.
        return;
    }
    QPalette pal = w->palette();
    // Three roles are set because different kinds of widget paint their background from different
    // ones.
    pal.setColor(QPalette::Window, ToColor(rgb));
    pal.setColor(QPalette::Base, ToColor(rgb));
    pal.setColor(QPalette::Button, ToColor(rgb));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    // Frames, labels among them, always go through the sheet; other widgets only once they have
    // one, as it would hide the palette.
    if (!w->styleSheet().isEmpty() || qobject_cast<QFrame*>(w))
        RestyleFrame(w);
}

void SetCtrlTextColor(int panel, int control, std::uint32_t rgb) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    w->setProperty("tkTextColor", rgb);
    QPalette pal = w->palette();
    // Labels, text fields and buttons draw their text from different roles, so all three get the
    // colour.
    pal.setColor(QPalette::WindowText, ToColor(rgb));
    pal.setColor(QPalette::Text, ToColor(rgb));
    pal.setColor(QPalette::ButtonText, ToColor(rgb));
    w->setPalette(pal);
    if (!w->styleSheet().isEmpty())
        RestyleFrame(w);
}

std::uint32_t GetCtrlTextColor(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return 0;
    const QVariant c = w->property("tkTextColor");
    // Without a colour set by the program, the palette's present text colour is the answer.
    return c.isValid() ? c.toUInt() : FromColor(w->palette().color(QPalette::Text));
}

void SetCtrlBold(int panel, int control, bool bold) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return;
    w->setProperty("tkBold", bold);
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
    if (!w->styleSheet().isEmpty())
        RestyleFrame(w);
}

bool IsCtrlBold(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return false;
    const QVariant b = w->property("tkBold");
    // The stored property comes before the font, which a style sheet may have changed.
    return b.isValid() ? b.toBool() : w->font().bold();
}

std::uint32_t GetCtrlColor(int panel, int control) {
    QWidget* w = Ctrl(panel, control);
    if (!w)
        return 0;
    const QVariant c = w->property("tkColor");
    return c.isValid() ? c.toUInt() : FromColor(w->palette().color(QPalette::Window));
}

int GetListCount(int panel, int control) {
    auto* combo = qobject_cast<QComboBox*>(Ctrl(panel, control));
    return combo ? combo->count() : 0;
}

std::string GetListLabel(int panel, int control, int index) {
    auto* combo = qobject_cast<QComboBox*>(Ctrl(panel, control));
    return combo ? combo->itemText(index).toStdString() : std::string();
}

int GetListValue(int panel, int control, int index) {
    auto* combo = qobject_cast<QComboBox*>(Ctrl(panel, control));
    if (!combo)
        return 0;
    const auto values = ItemValues(combo);
    // An index outside the list gives 0, which an item may also hold as its value; compare with
    // GetListCount to tell them apart.
    return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(index)]
                                                                 : 0;
}

void ReplaceListItem(int panel, int control, int index, const std::string& label, int value) {
    auto* combo = qobject_cast<QComboBox*>(Ctrl(panel, control));
    if (!combo || index < 0)
        return;
    const QSignalBlocker block(combo);
    // Read before an item is added, while there is exactly one value for each existing item; the
    // new value can then be appended at the matching place.
    auto values = ItemValues(combo);
    // An index at or beyond the end appends a single item: in a list of three, index 7 adds item
    // 3.
    if (index >= combo->count()) {
        combo->addItem(QString::fromStdString(label));
        values.push_back(value);
    } else {
        combo->setItemText(index, QString::fromStdString(label));
        values[static_cast<std::size_t>(index)] = value;
    }
    StoreItemValues(combo, values);
}

void ClearListCtrl(int panel, int control) {
    auto* combo = qobject_cast<QComboBox*>(Ctrl(panel, control));
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    // clear() also empties the edit line, so the typed text is kept and put back for an editable
    // box.
    const QString typed = combo->currentText();
    combo->clear();
    StoreItemValues(combo, {});
    if (combo->isEditable())
        combo->setEditText(typed);
}

void ReplaceTextBoxLine(int panel, int control, int line, const std::string& text) {
    auto* box = qobject_cast<QPlainTextEdit*>(Ctrl(panel, control));
    if (!box || line < 0)
        return;
    QStringList lines = box->toPlainText().split('\n');
    while (lines.size() <= line)
        lines << QString();
    lines[line] = QString::fromStdString(text);
    const QSignalBlocker block(box);
    box->setPlainText(lines.join('\n'));
}

std::string GetTextBoxLine(int panel, int control, int line) {
    auto* box = qobject_cast<QPlainTextEdit*>(Ctrl(panel, control));
    if (!box)
        return {};
    const QStringList lines = box->toPlainText().split('\n');
    // A line outside the text gives an empty string, just as an empty line does.
    return line >= 0 && line < lines.size() ? lines[line].toStdString() : std::string();
}

int DisplayImageFile(int panel, int control, const std::string& path) {
    auto* label = qobject_cast<QLabel*>(Ctrl(panel, control));
    if (!label)
        return -1;
    QPixmap pixmap;
    // A file that cannot be loaded leaves the present picture in place.
    if (!pixmap.load(QString::fromStdString(path)))
        return -1;
    label->setPixmap(pixmap);
    SetDesignPixmap(label, pixmap);
    return 0;
}

int NewTextLabel(int panel, const std::string& text, int left, int top, int pointSize,
                 std::uint32_t textColor, std::uint32_t backgroundColor, const std::string& fontFamily) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return -1;
    auto* label = new QLabel(rec->widget);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    QFont font = label->font();
    if (!fontFamily.empty())
        font.setFamily(QString::fromStdString(fontFamily));
    font.setPixelSize(pointSize); // the toolkit's point sizes are character heights in pixels
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, ToColor(backgroundColor));
    pal.setColor(QPalette::WindowText, ToColor(textColor));
    label->setPalette(pal);
    label->adjustSize();
    // Registered after adjustSize, because the size of the finished text goes into the label's
    // design rectangle.
    RegisterScaledWidget(label, QRect(QPoint(left, top), label->size()));
    label->show();
    const int id = rec->nextLabelId++;
    label->setObjectName(QString("Label%1").arg(id));
    // With a ctrlId the label counts as a control, so the search for captions beside other
    // controls passes over it.
    label->setProperty("ctrlId", id);
    rec->controls[id] = label;
    // The label is stored under its id first, so events raised through the wiring can find it.
    WireControl(label, panel, id);
    return id;
}

void MakeComboBox(int panel, int control, std::uint32_t listColor) {
    auto* edit = qobject_cast<QLineEdit*>(Ctrl(panel, control));
    // Works on line edits only, and a second call for the same field does nothing.
    if (!edit || gCombos.count(edit))
        return;
    ComboRec rec;
    rec.button = new QToolButton(edit->parentWidget());
    rec.button->setObjectName(edit->objectName() + "_dropDown");
    rec.button->setArrowType(Qt::DownArrow);
    const QRect e = DesignRect(edit);
    // A square as high as the field, directly to its right: a field at x 100, 80 wide and 22 high,
    // gets its button at x 180, 22 by 22.
    RegisterScaledWidget(rec.button, QRect(e.x() + e.width(), e.y(), e.height(), e.height()));
    rec.menu = new QMenu(rec.button);
    rec.menu->setStyleSheet(QString("QMenu { background-color: %1; }").arg(ToColor(listColor).name()));
    rec.button->setMenu(rec.menu);
    rec.button->setPopupMode(QToolButton::InstantPopup);
    // setText does not emit textEdited, so a choice from the menu fills the field without raising
    // a toolkit event.
    QObject::connect(rec.menu, &QMenu::triggered, edit, [edit](QAction* a) { edit->setText(a->text()); });
    // Hidden until SetComboDropDownVisible shows it.
    rec.button->hide();
    gCombos[edit] = rec;
}

void SetComboDropDownVisible(int panel, int control, bool visible) {
    auto it = gCombos.find(Ctrl(panel, control));
    if (it != gCombos.end())
        it->second.button->setVisible(visible);
}

bool IsComboDropDownVisible(int panel, int control) {
    auto it = gCombos.find(Ctrl(panel, control));
    // Reports the button's own setting, even while its panel is hidden.
    return it != gCombos.end() && !it->second.button->isHidden();
}

void SetComboItems(int panel, int control, const std::vector<std::string>& items) {
    auto it = gCombos.find(Ctrl(panel, control));
    if (it == gCombos.end())
        return;
    // The former entries belong to the menu and are deleted by clear().
    it->second.menu->clear();
    for (const auto& item : items)
        it->second.menu->addAction(QString::fromStdString(item));
}

void DiscardComboBox(int panel, int control) {
    auto it = gCombos.find(Ctrl(panel, control));
    if (it == gCombos.end())
        return;
    // The menu goes with its button; the line edit and its text remain.
    delete it->second.button;
    gCombos.erase(it);
}

bool IsComboBox(int panel, int control) {
    // A null control is never stored as a key, so an absent control gives false.
    return gCombos.count(Ctrl(panel, control)) > 0;
}

// ---- event loop and time ------------------------------------------------------------------------------

int RunUserInterface() {
    // Blocks until QuitUserInterface is called and returns the code given there.
    return QApplication::exec();
}

void QuitUserInterface(int code) {
    QCoreApplication::exit(code);
}

void ProcessSystemEvents() {
    // Called from a callback, this can run other callbacks before it returns, which is why
    // Dispatch keeps a list of running left clicks.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Delay(double seconds) {
    Pause(seconds);
}

double Timer() {
    using namespace std::chrono;
    // The start of this clock is arbitrary, so only differences between two calls mean anything;
    // changes to the system time do not affect them.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- popups -------------------------------------------------------------------------------------------

void SetPopupResponder(PopupResponder responder) {
    // An empty responder brings the real dialogs back.
    gResponder = std::move(responder);
}

const std::vector<PopupRequest>& PopupsShown() {
    return gPopups;
}

void ClearPopupsShown() {
    gPopups.clear();
}

void MessagePopup(const std::string& title, const std::string& text) {
    PopupRequest req{POPUP_MESSAGE, title, text, {}, {}, false};
    // Recorded before it is answered, so the list is complete even while a popup is still open.
    gPopups.push_back(req);
    if (gResponder) {
        // With a responder set, no window opens and nothing waits for the user.
        gResponder(req, nullptr);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Modal: the call returns when the box is closed, while Qt goes on handling events.
    box.exec();
}

int ConfirmPopup(const std::string& title, const std::string& text) {
    PopupRequest req{POPUP_CONFIRM, title, text, {}, {}, false};
    gPopups.push_back(req);
    if (gResponder)
        return gResponder(req, nullptr) ? 1 : 0;
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Closing the box without an answer counts as No and gives 0.
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int FileSelectPopup(const std::string& directory, const std::string& defaultName, const std::string& filter,
                    const std::string& title, bool save, std::string* path) {
    PopupRequest req{POPUP_FILE_SELECT, title, defaultName, directory, filter, save};
    gPopups.push_back(req);
    std::string chosen;
    int result = 0;
    if (gResponder) {
        // The responder fills in the path itself, and its return value says whether a file was
        // chosen.
        result = gResponder(req, &chosen) ? 1 : 0;
    } else {
        const QString start = QString::fromStdString(directory) + "/" + QString::fromStdString(defaultName);
        const QString filt = QString::fromStdString(filter);
        // The overwrite question is the caller's own, so the dialog does not ask again.
        const QString file =
            save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                                start, filt, nullptr, QFileDialog::DontConfirmOverwrite)
                 : QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                                start, filt);
        chosen = file.toStdString();
        // Qt returns an empty name when the user cancels.
        result = file.isEmpty() ? 0 : 1;
    }
    // The caller's string is changed only when a file was chosen, and a null pointer is accepted
    // for callers who need just the answer.
    if (result && path)
        *path = chosen;
    return result;
}

// ---- state --------------------------------------------------------------------------------------------

void ResetToolkitState() {
    // Panels still loaded go first (children with their parent), then what the registry remembers.
    while (!gPanels.empty())
        DiscardPanel(gPanels.begin()->first);
    // Also drops the registered callbacks and the responder and starts the handles at 1 again, so
    // callbacks must be registered anew before panels are used.
    gRegistry = Registry{};
    ResetGraphState();
}

} // namespace tk

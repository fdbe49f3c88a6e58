// Toolkit input: turns Qt's input on panels and controls into the callbacks' events (left click, commit,
// value changed, right clicks, key press, close, resize), activates buttons from the keyboard, and runs the
// event loop.
#include "gui/toolkit/toolkit_internal.h"

#include "gui/toolkit/toolkit_scale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>

#include <chrono>

namespace tk {

// Delivers a commit. A callback never waits for events, so a press has always been handled when its release
// commits.
void Commit(int panel, int control) {
    Dispatch(panel, control, EVENT_COMMIT);
}

// Counts the callbacks running, and each user event that starts while none runs.
UserActionScope::UserActionScope() {
    if (gRegistry.callbackDepth++ == 0)
        ++gRegistry.userActions;
}

UserActionScope::~UserActionScope() {
    --gRegistry.callbackDepth;
}

unsigned UserActionCount() {
    return gRegistry.userActions;
}

int Dispatch(int panel, int control, int event, int d1, int d2) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return 0;
    auto it = rec->controls.find(control);
    if (it == rec->controls.end())
        return 0;
    QWidget* w = it->second;
    if (!w->isEnabled() && event != EVENT_RIGHT_CLICK)
        return 0;
    auto cb = gCallbacks.find(w->objectName().toStdString());
    if (cb == gCallbacks.end() || !cb->second)
        return 0;
    const UserActionScope scope;
    return cb->second(panel, control, event, rec->callbackData, d1, d2);
}

namespace {

// A button pressed from the keyboard gets the events of a mouse click, its press as the left click: Space
// presses it and its release commits, as Qt's own handling does; Return and Enter click it at once.
// Returns false for any other key.
bool ActivateButtonByKey(QWidget* w, const QKeyEvent* ke, int panel, int control) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool activation =
        ke->key() == Qt::Key_Space || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (!button || !activation || !button->isEnabled() || ke->isAutoRepeat() ||
        (ke->modifiers() & ~Qt::KeypadModifier))
        return false;
    Dispatch(panel, control, EVENT_LEFT_CLICK);
    if (ke->key() != Qt::Key_Space) {
        const QPointer<QAbstractButton> alive(button);
        if (alive && alive->isEnabled())
            alive->click();
    }
    return true;
}

// Whether `at` on a panel lies on one of its controls: a right double-click that a panel class's control
// leaves to Qt comes up to the panel when the control takes none, and it is no click on the panel itself.
bool OnControl(const QWidget* panelWidget, const QPoint& at) {
    const QWidget* child = panelWidget->childAt(at);
    return child && child->property("tkCtrl").isValid();
}

// Turns Qt's input on panels and controls into the toolkit's events.
class InputFilter : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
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
                Dispatch(panel, ctrl, EVENT_RIGHT_CLICK, static_cast<int>(me->position().y()),
                         static_cast<int>(me->position().x()));
                return true;
            }
            if (me->button() == Qt::LeftButton)
                Dispatch(panel, ctrl, EVENT_LEFT_CLICK, static_cast<int>(me->position().y()),
                         static_cast<int>(me->position().x()));
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(ev);
            if (me->button() != Qt::RightButton || w->property("tkAdopted").toBool())
                return false;
            if (ctrlProp.isValid())
                Dispatch(panel, ctrlProp.toInt(), EVENT_RIGHT_DOUBLE_CLICK);
            else if (!OnControl(w, me->position().toPoint()))
                CallPanelCallback(panel, EVENT_RIGHT_DOUBLE_CLICK);
            return true;
        }
        case QEvent::KeyPress: {
            if (!ctrlProp.isValid())
                return false;
            auto* ke = static_cast<QKeyEvent*>(ev);
            const int ctrl = ctrlProp.toInt();
            if (ke->key() == Qt::Key_F1) { // help without a mouse: F1 acts as the right click
                if (!ke->isAutoRepeat())
                    Dispatch(panel, ctrl, EVENT_RIGHT_CLICK, 0, 0);
                return true;
            }
            if (ActivateButtonByKey(w, ke, panel, ctrl))
                return ke->key() != Qt::Key_Space; // Qt presses the button on Space
            Dispatch(panel, ctrl, EVENT_KEYPRESS, ke->key(), 0);
            return false;
        }
        case QEvent::Close:
            if (ctrlProp.isValid())
                return false;
            ev->ignore();
            CallPanelCallback(panel, EVENT_CLOSE);
            return true;
        case QEvent::Resize:
            if (!ctrlProp.isValid() && w->isWindow()) {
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
    static InputFilter* filter = new InputFilter;
    return filter;
}

} // namespace

void Tag(QWidget* w, int panel, int control) {
    w->setProperty("tkPanel", panel);
    if (control >= 0)
        w->setProperty("tkCtrl", control);
    w->installEventFilter(Filter());
}

void WireControl(QWidget* w, int panel, int control, bool connectActions) {
    Tag(w, panel, control);
    for (QWidget* child : w->findChildren<QWidget*>())
        Tag(child, panel, control);
    if (!connectActions) {
        // A panel class connects the actions and takes the double-clicks; a number is taken when its entry
        // is finished, as here.
        w->setProperty("tkAdopted", true);
        for (QWidget* child : w->findChildren<QWidget*>())
            child->setProperty("tkAdopted", true);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            spin->setKeyboardTracking(false);
        if (auto* slider = qobject_cast<QSlider*>(w))
            SyncSliderLabel(slider);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setTextFormat(Qt::PlainText);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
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
        spin->setKeyboardTracking(false);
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
            if (!slider->isSliderDown())
                Commit(panel, control);
        });
        QObject::connect(slider, &QSlider::sliderReleased, slider,
                         [panel, control]() { Commit(panel, control); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(button, &QAbstractButton::clicked, button, [button, panel, control](bool) {
            if (button->isCheckable())
                Dispatch(panel, control, EVENT_VAL_CHANGED);
            Commit(panel, control);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [panel, control](const QString&) { Dispatch(panel, control, EVENT_VAL_CHANGED); });
        QObject::connect(edit, &QLineEdit::returnPressed, edit,
                         [panel, control]() { Commit(panel, control); });
    }
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setTextFormat(Qt::PlainText);
}

// ---- callbacks ----------------------------------------------------------------------------------------

int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2) {
    Ctrl(panel, control); // debug builds stop at an unknown panel or control id
    if (event == EVENT_COMMIT) {
        Commit(panel, control);
        return 0;
    }
    return Dispatch(panel, control, event, eventData1, eventData2);
}

int CallPanelCallback(int panel, int event, int eventData1, int eventData2) {
    PanelRec* rec = Panel(panel);
    if (!rec || !rec->callback)
        return 0;
    return rec->callback(panel, event, rec->callbackData, eventData1, eventData2);
}

// ---- event loop and time ------------------------------------------------------------------------------

int RunUserInterface() {
    return QApplication::exec();
}

void QuitUserInterface(int code) {
    QCoreApplication::exit(code);
}

double Timer() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace tk

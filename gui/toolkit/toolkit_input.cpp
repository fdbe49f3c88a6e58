// Toolkit input: turns Qt's input on panels and controls into help requests (right click, F1), scales a
// window that is resized, clicks buttons on Return and Enter, and runs the event loop.
#include "gui/toolkit/toolkit_internal.h"

#include "gui/toolkit/toolkit_scale.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>

#include <chrono>

namespace tk {

namespace {

// A right click or F1 on a control, dimmed or not, asks its panel for the control's help.
void RequestHelp(QWidget* panel, QWidget* control) {
    PanelRec* rec = Panel(panel);
    if (rec && rec->help)
        rec->help(panel, control);
}

// Return and Enter click a focused button as Space does (Qt's own buttons outside dialogs take Space only):
// its press, then its release. Returns false for any other key.
bool ClickButtonByKey(QWidget* w, const QKeyEvent* ke) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (!button || !enter || !button->isEnabled() || ke->isAutoRepeat() ||
        (ke->modifiers() & ~Qt::KeypadModifier))
        return false;
    button->click();
    return true;
}

// Whether `at` on a panel lies on one of its controls: a right double-click that a panel class's control
// leaves to Qt comes up to the panel when the control takes none, and it is no click on the panel itself.
bool OnControl(const QWidget* panelWidget, const QPoint& at) {
    const QWidget* child = panelWidget->childAt(at);
    return child && TaggedControl(child);
}

// Turns Qt's input on panels and controls into help requests; rescales a resized window.
class InputFilter : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // Most events (paints, moves, timers) are none of these: they pass without a look at the tags.
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Resize:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        QWidget* panel = TaggedPanel(w);
        if (!panel)
            return false;
        QWidget* const control = TaggedControl(w);
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
            if (!control || static_cast<QMouseEvent*>(ev)->button() != Qt::RightButton)
                return false;
            RequestHelp(panel, control);
            return true;
        case QEvent::MouseButtonDblClick: {
            // A right double-click on a window's own background is its class's. One on a page's background,
            // or one that a control left to Qt and that came up to its panel, goes no further.
            auto* me = static_cast<QMouseEvent*>(ev);
            if (control || me->button() != Qt::RightButton)
                return false;
            return !w->isWindow() || OnControl(w, me->position().toPoint());
        }
        case QEvent::KeyPress: {
            if (!control)
                return false;
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (ke->key() == Qt::Key_F1) { // help without a mouse: F1 acts as the right click
                if (!ke->isAutoRepeat())
                    RequestHelp(panel, control);
                return true;
            }
            return ClickButtonByKey(w, ke);
        }
        case QEvent::Resize:
            if (!control && w->isWindow())
                Rescale(w); // before the window's class sees its new size
            return false;
        case QEvent::ContextMenu:
            return control != nullptr; // right clicks are handled on the press
        default:
            return false;
        }
    }
};

InputFilter* Filter() {
    static InputFilter* filter = new InputFilter;
    return filter;
}

class HideOnClickFilter : public QObject {
  public:
    HideOnClickFilter(QWidget* box, UserActions& actions) : QObject(box), actions_(actions) {}
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::MouseButtonPress)
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(ev)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton)
            return false;
        const UserActionScope counted(actions_);
        static_cast<QWidget*>(obj)->hide();
        return true;
    }

  private:
    UserActions& actions_;
};

} // namespace

void HideOnClick(QWidget* box, UserActions& actions) {
    box->installEventFilter(new HideOnClickFilter(box, actions));
}

void Tag(QWidget* w, QWidget* panel, QWidget* control) {
    w->setProperty("tkPanel", QVariant::fromValue<QObject*>(panel));
    if (control)
        w->setProperty("tkCtrl", QVariant::fromValue<QObject*>(control));
    w->installEventFilter(Filter());
}

QWidget* TaggedPanel(const QWidget* w) {
    return qobject_cast<QWidget*>(w->property("tkPanel").value<QObject*>());
}

QWidget* TaggedControl(const QWidget* w) {
    return qobject_cast<QWidget*>(w->property("tkCtrl").value<QObject*>());
}

void WireControl(QWidget* control, QWidget* panel) {
    Tag(control, panel, control);
    for (QWidget* child : control->findChildren<QWidget*>())
        Tag(child, panel, control);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->setKeyboardTracking(false);
    if (auto* slider = qobject_cast<QSlider*>(control))
        SyncSliderLabel(slider);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setTextFormat(Qt::PlainText);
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

// Toolkit registry: the adopted panels with their controls and help requests, what a panel holds, and the
// reset of it all.
#include "gui/toolkit/toolkit_internal.h"

#include "gui/toolkit/toolkit_scale.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include <utility>

namespace tk {

namespace {

// Adopting, looking up and dropping a record must all use this one key. RecordOn casts without
// checking, so nothing but a PanelRec may be stored under it.
constexpr const char* kPanelRecord = "tkPanelRecord";

} // namespace

// This is the test for "adopted". The functions below use it to ignore null and foreign widgets.
PanelRec* Panel(const QWidget* panel) {
    return RecordOn<PanelRec>(panel, kPanelRecord);
}

// A window without a parent is only raised. The siblings come from a list made before the loop, so
// raising them while it runs does not disturb it.
void RaiseBelowDialogs(QWidget* w) {
    w->raise();
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return;
    for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (sibling != w && Panel(sibling) && sibling->property("staysOnTop").toBool())
            sibling->raise();
}

// Replaces any earlier request. The input filter reads it at each right click or F1, so a change
// takes effect at once and an empty request turns help off.
void SetPanelHelp(QWidget* panel, HelpRequest request) {
    if (PanelRec* rec = Panel(panel))
        rec->help = std::move(request);
}

// ---- panels -------------------------------------------------------------------------------------------

bool AdoptPanel(QWidget* parent, QWidget* w, const std::vector<QWidget*>& controls) {
    // A parent must be adopted before its children, and a widget cannot be adopted twice without
    // being discarded in between.
    if (!w || Panel(w) || (parent && !Panel(parent)))
        return false;
    AttachRecord<PanelRec>(w, kPanelRecord).controls = controls;
    TakeDesignedItemValues(w);
    // The panel is tagged as its own panel, with no control. IsPanelWidget relies on this, and the
    // input filter uses it to tell the background from a control.
    Tag(w, w, nullptr);
    // In the order given: a control inside another (a display in its group box) is tagged as its own
    // after the one around it.
    for (QWidget* control : controls)
        WireControl(control, w);
    if (parent) {
        w->setParent(parent);
        // An explicitly hidden child stays hidden when its parent is shown, so the page waits for
        // DisplayPanel.
        w->hide();
    } else {
        DrawInFrames(w);
    }
    RegisterScaling(w);
    return true;
}

// Ends the adoption without deleting the panel: a window is hidden, a child is taken out of its
// parent. A second call finds no record and does nothing.
void DiscardPanel(QWidget* w) {
    if (!Panel(w))
        return;
    // Child panels go with their parent, each taken out of it and left alive (its creator's).
    for (QWidget* inside : w->findChildren<QWidget*>())
        if (Panel(inside)) {
            // The search covers all depths, so a panel inside a child panel is also detached and
            // ends up without a parent, not still inside that child.
            DropRecord(inside, kPanelRecord);
            inside->setParent(nullptr);
        }
    DropRecord(w, kPanelRecord);
    StopDrawingInFrames(w);
    if (w->isWindow())
        w->hide();
    else
        w->setParent(nullptr);
}

void DisplayPanel(QWidget* w) {
    if (!Panel(w))
        return;
    w->show();
    // A child page must not cover the dialogs of its window, so it is raised beneath them; a
    // window has no such siblings.
    if (!w->isWindow())
        RaiseBelowDialogs(w);
    else if (QGuiApplication::platformName() != "offscreen")
        w->raise();
}

void HidePanel(QWidget* w) {
    if (Panel(w))
        w->hide();
}

bool IsPanelVisible(QWidget* w) {
    return Panel(w) && w->isVisible();
}

// Takes top before left, while Qt takes x first: top 20 and left 300 become x 300, y 20. A window
// is placed in screen coordinates and keeps its size; a child is placed in design coordinates.
void SetPanelPos(QWidget* w, int top, int left) {
    if (!Panel(w))
        return;
    if (w->isWindow())
        w->setGeometry(left, top, w->width(), w->height());
    else
        MoveInDesign(w, QPoint(left, top));
}

// Height comes first here, so height 200 and width 640 become resize(640, 200).
void SetPanelSize(QWidget* w, int height, int width) {
    if (Panel(w))
        w->resize(width, height);
}

// The result is ordered top, left, height, width: x 300, y 20, 640 wide and 200 high gives {20,
// 300, 200, 640}. A widget that is not adopted gives an empty value.
Rect GetPanelRect(QWidget* w) {
    if (!Panel(w))
        return {};
    const QRect g = w->isWindow() ? w->geometry() : DesignRect(w);
    return {g.y(), g.x(), g.height(), g.width()};
}

bool IsPanelMaximized(QWidget* w) {
    return Panel(w) && w->isMaximized();
}

void MaximizePanel(QWidget* w) {
    // The flag is added to the present state, so the other state flags are kept.
    if (Panel(w))
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void CenterPanel(QWidget* w) {
    if (!Panel(w))
        return;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QSize size = w->size();
    // The area's own origin is added because it need not start at 0. In an area 1920 by 1040
    // starting at (0, 40), an 800 by 600 window goes to x 560, y 40 + 220 = 260. A window larger
    // than the area sticks out on both sides.
    w->setGeometry(avail.x() + (avail.width() - size.width()) / 2,
                   avail.y() + (avail.height() - size.height()) / 2, size.width(), size.height());
}

void SetActivePanel(QWidget* w) {
    // Platforms without a window system (offscreen tests) cannot activate windows.
    if (Panel(w) && QGuiApplication::platformName() != "offscreen") {
        w->raise();
        w->activateWindow();
    }
}

// Returns null when the panel is not adopted. The label is the panel's child and is deleted with
// it.
QLabel* NewTextLabel(QWidget* panel, const std::string& text, int left, int top, int pointSize,
                     std::uint32_t textColor, std::uint32_t backgroundColor, const std::string& fontFamily) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return nullptr;
    auto* label = new QLabel(panel);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    QFont font = label->font();
    if (!fontFamily.empty())
        font.setFamily(QString::fromStdString(fontFamily));
    font.setPixelSize(pointSize); // the toolkit's point sizes are character heights in pixels
    label->setFont(font);
    // A label does not paint its background by default, so the background colour set below would
    // not show without this.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, ToColor(backgroundColor));
    pal.setColor(QPalette::WindowText, ToColor(textColor));
    label->setPalette(pal);
    // Must follow the text and font, since the size it gives is registered next as the label's
    // design size.
    label->adjustSize();
    RegisterScaledWidget(label, QRect(QPoint(left, top), label->size()));
    // A child added to a panel that is already visible stays hidden until it is shown.
    label->show();
    // Recording and wiring make the label a control like those given to AdoptPanel, so it answers
    // help requests and GetPanelCtrls lists it.
    rec->controls.push_back(label);
    WireControl(label, panel);
    return label;
}

// ---- what a panel holds -------------------------------------------------------------------------------

namespace {

bool IsPanelWidget(const QWidget* w) {
    return TaggedPanel(w) == w;
}

// The panel widget a widget belongs to (its nearest panel ancestor).
QWidget* OwningPanel(QWidget* w) {
    // Starts at the parent, so a panel is never its own owner: for a child panel this gives the
    // panel around it, and for a top-level one null.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (IsPanelWidget(p))
            return p;
    return nullptr;
}

// WireControl tags a control with itself but its parts with the control, so the line edit inside a
// spin box does not count as one.
bool IsControl(const QWidget* w) {
    return TaggedControl(w) == w;
}

} // namespace

std::vector<QWidget*> GetPanelCtrls(QWidget* panel) {
    std::vector<QWidget*> out;
    if (!Panel(panel))
        return out;
    // In the order the panel made them, which is the order of its children.
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (IsControl(w) && OwningPanel(w) == panel)
            out.push_back(w);
    return out;
}

std::vector<QWidget*> GetChildPanels(QWidget* panel) {
    std::vector<QWidget*> out;
    if (!Panel(panel))
        return out;
    // Direct children are enough, because AdoptPanel makes the parent panel the direct parent.
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (Panel(w))
            out.push_back(w);
    return out;
}

// Collects the plain captions: labels that belong to this panel itself, are not controls, have
// more than blanks in them and are not named with the ending "_value".
std::vector<PanelText> GetPanelTexts(QWidget* panel) {
    std::vector<PanelText> out;
    if (!Panel(panel))
        return out;
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        if (OwningPanel(l) != panel || IsControl(l) || l->text().trimmed().isEmpty() ||
            l->objectName().endsWith("_value"))
            continue;
        // mapTo adds up the offsets of the widgets in between: a label at (10, 15) in a group box
        // at (100, 50) is reported with top 65 and left 110.
        const QRect r(l->mapTo(panel, QPoint(0, 0)), l->size());
        out.push_back({{r.y(), r.x(), r.height(), r.width()}, l->text().toStdString()});
    }
    return out;
}

} // namespace tk

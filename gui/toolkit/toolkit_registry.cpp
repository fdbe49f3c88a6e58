// Toolkit registry: adopts panels and maps (panel handle, control id) to their widgets, answers what a panel
// holds, and resets it all.
#include "gui/toolkit/toolkit_internal.h"

#include "gui/toolkit/toolkit_scale.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include <cassert>
#include <utility>

namespace tk {

Registry gRegistry;

namespace {

constexpr int kFirstAdoptedId = 2000;

} // namespace

// Debug builds stop at a panel handle that LoadPanel never gave out; 0 and negative handles (no panel, a
// failed load) and discarded panels are looked up as absent.
PanelRec* Panel(int panel) {
    auto it = gPanels.find(panel);
    assert((it != gPanels.end() || panel <= 0 || panel < gNextPanel) && "unknown panel handle");
    return it == gPanels.end() ? nullptr : &it->second;
}

QWidget* Ctrl(int panel, int control) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return nullptr;
    auto it = rec->controls.find(control);
    // Debug builds stop at a control id that the panel does not have.
    assert(it != rec->controls.end() && "unknown control id");
    return it == rec->controls.end() ? nullptr : it->second;
}

void RaiseBelowDialogs(QWidget* w) {
    w->raise();
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return;
    for (auto& [handle, rec] : gPanels)
        if (rec.widget != w && rec.widget->parentWidget() == parent &&
            rec.widget->property("staysOnTop").toBool())
            rec.widget->raise();
}

// ---- callbacks ----------------------------------------------------------------------------------------

void SetPanelHelp(int panel, HelpRequest request) {
    if (PanelRec* rec = Panel(panel))
        rec->help = std::move(request);
}

// ---- panels -------------------------------------------------------------------------------------------

void SetPanelLoadFailure(int resourceNumber) {
    gFailingResource = resourceNumber;
}

int AdoptPanel(int parentPanel, QWidget* w, int resourceNumber, const std::vector<QWidget*>& controls) {
    if (resourceNumber == gFailingResource && gFailingResource != 0)
        return -1;
    QWidget* parent = nullptr;
    if (parentPanel != 0) {
        PanelRec* p = Panel(parentPanel);
        if (!p)
            return -1;
        parent = p->widget;
    }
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
    // A panel class's controls get ids of the toolkit's own, for their help and keyboard order only.
    int nextId = kFirstAdoptedId;
    for (QWidget* control : controls) {
        control->setProperty("ctrlId", nextId);
        rec.controls[nextId++] = control;
    }
    Tag(w, handle, -1);
    for (auto& [id, ctrl] : rec.controls)
        WireControl(ctrl, handle, id);
    if (parent) {
        w->setParent(parent);
        w->hide();
    } else {
        DrawInFrames(w);
    }
    RegisterScaling(w);
    gPanels[handle] = rec;
    return handle;
}

void DiscardPanel(int panel) {
    PanelRec* rec = Panel(panel);
    if (!rec)
        return;
    QWidget* w = rec->widget;
    for (auto it = gCombos.begin(); it != gCombos.end();) {
        if (w->isAncestorOf(it->first))
            it = gCombos.erase(it);
        else
            ++it;
    }
    // Child panels go with their parent: every handle whose widget lies inside this one is forgotten, and its
    // widget (its creator's) taken out of the parent.
    for (auto it = gPanels.begin(); it != gPanels.end();) {
        if (it->first != panel && w->isAncestorOf(it->second.widget)) {
            it->second.widget->setParent(nullptr);
            it = gPanels.erase(it);
        } else {
            ++it;
        }
    }
    gPanels.erase(panel);
    StopDrawingInFrames(w);
    if (w->isWindow())
        w->hide();
    else
        w->setParent(nullptr);
}

void DisplayPanel(int panel) {
    if (PanelRec* rec = Panel(panel)) {
        rec->widget->show();
        if (!rec->widget->isWindow())
            RaiseBelowDialogs(rec->widget);
        else if (QGuiApplication::platformName() != "offscreen")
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
    QWidget* focus = rec->widget->focusWidget();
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
    RegisterScaledWidget(label, QRect(QPoint(left, top), label->size()));
    label->show();
    const int id = rec->nextLabelId++;
    label->setObjectName(QString("Label%1").arg(id));
    label->setProperty("ctrlId", id);
    rec->controls[id] = label;
    WireControl(label, panel, id);
    return id;
}

// ---- what a panel holds -------------------------------------------------------------------------------

namespace {

bool IsPanelWidget(const QWidget* w) {
    return w->property("tkPanel").isValid() && !w->property("tkCtrl").isValid();
}

// The panel widget a widget belongs to (its nearest panel ancestor).
QWidget* OwningPanel(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (IsPanelWidget(p))
            return p;
    return nullptr;
}

} // namespace

std::vector<int> GetPanelCtrls(int panel) {
    std::vector<int> out;
    PanelRec* rec = Panel(panel);
    if (!rec)
        return out;
    for (QWidget* w : rec->widget->findChildren<QWidget*>()) {
        const QVariant id = w->property("ctrlId");
        if (!id.isValid() || OwningPanel(w) != rec->widget)
            continue;
        const auto it = rec->controls.find(id.toInt());
        if (it != rec->controls.end() && it->second == w)
            out.push_back(id.toInt());
    }
    return out;
}

std::vector<int> GetChildPanels(int panel) {
    std::vector<int> out;
    PanelRec* rec = Panel(panel);
    if (!rec)
        return out;
    for (QWidget* w : rec->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (IsPanelWidget(w) && gPanels.count(w->property("tkPanel").toInt()))
            out.push_back(w->property("tkPanel").toInt());
    return out;
}

std::vector<PanelText> GetPanelTexts(int panel) {
    std::vector<PanelText> out;
    PanelRec* rec = Panel(panel);
    if (!rec)
        return out;
    for (QLabel* l : rec->widget->findChildren<QLabel*>()) {
        if (OwningPanel(l) != rec->widget || l->property("ctrlId").isValid() ||
            l->text().trimmed().isEmpty() || l->objectName().endsWith("_value"))
            continue;
        const QRect r(l->mapTo(rec->widget, QPoint(0, 0)), l->size());
        out.push_back({{r.y(), r.x(), r.height(), r.width()}, l->text().toStdString()});
    }
    return out;
}

// ---- state --------------------------------------------------------------------------------------------

void ResetToolkitState() {
    // Panels still loaded go first (children with their parent), then what the registry remembers.
    while (!gPanels.empty())
        DiscardPanel(gPanels.begin()->first);
    gRegistry = Registry{};
    ResetGraphState();
}

} // namespace tk

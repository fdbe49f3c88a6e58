/*
 * Gives the panels' controls accessible names, focus policies and a Tab order that follows their
 * place on the screen. ArrangeKeyboardAccess names the controls and sets the policies on each
 * loaded panel first and builds the Tab chain afterwards, because the reading order takes in just
 * the controls whose policy accepts Tab. Panels, controls and their inner widgets are told apart
 * by the dynamic properties tkPanel, tkCtrl and ctrlId. Positions are compared in the coordinates
 * of the panel, so a control inside a group box can be set against one lying directly on the
 * panel.
 */
#include "app/keyboard_access.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "ui/panel_ids.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Controls with no text of their own and no label beside them.
const std::map<QString, QString> kNames = {
    {"Banner", "Header"},
    {"Logo", "KORVA logo"},
    {"EvaluationGraph", "Evaluation graph"},
    {"CC_GRAPHRaw", "Roll graph"},
    {"CC_GRAPHVideo", "Video graph"},
    {"CC_GRAPHData", "Data graph"},
    {"StatusLine", "Status line"},
    {"CC_HelpText1", "Help text"},
    {"CC_HelpText2", "Help text"},
    {"CC_HelpText3", "Help text"},
    {"CC_TBOXShowHideCalib", "Calibration steps"},
    {"ObjectiveType", "Objective type"},
    {"FileName", "Recorder file name"},
    {"RecorderStatusBox", "Recorder status"},
    {"DurationDays", "Duration, days"},
    {"DurationHours", "Duration, hours"},
    {"DurationMinutes", "Duration, minutes"},
    {"DurationSeconds", "Duration, seconds"},
    {"CC_DROPSerialDevice", "Device"},
    {"DeviceHint", "Connection hint"},
};

// A panel carries tkPanel alone. Its controls and their inner widgets are tagged with tkCtrl as
// well, so the second test keeps them out.
bool IsPanelWidget(const QWidget* w) {
    return w->property("tkPanel").isValid() && !w->property("tkCtrl").isValid();
}

// The panel widget a widget belongs to (its nearest panel ancestor).
QWidget* OwningPanel(QWidget* w) {
    // The search starts at the parent, so a panel widget passed in yields the panel around it, not
    // itself.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (IsPanelWidget(p))
            return p;
    return nullptr;
}

// findChildren goes through all levels and so also meets the controls of nested panels; the owner
// test drops those. ctrlId is tested instead of tkCtrl because the toolkit puts tkCtrl on a
// control's inner widgets too.
std::vector<QWidget*> ControlsOf(QWidget* panel) {
    std::vector<QWidget*> out;
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (w->property("ctrlId").isValid() && OwningPanel(w) == panel)
            out.push_back(w);
    return out;
}

// Direct children are enough: LoadPanel parents a child panel straight to its parent's widget, and
// deeper panels are found when the recursion reaches that child.
std::vector<QWidget*> ChildPanelsOf(QWidget* panel) {
    std::vector<QWidget*> out;
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (IsPanelWidget(w))
            out.push_back(w);
    return out;
}

// The widget must be a descendant of the panel, as mapTo requires.
QRect RectIn(QWidget* panel, QWidget* w) {
    return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
}

// Static labels of a panel, the texts a user reads beside the controls.
std::vector<QLabel*> CaptionsOf(QWidget* panel) {
    std::vector<QLabel*> out;
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        // Labels with a ctrlId are controls themselves, and a label ending in "_value" shows a
        // slider's number, which would otherwise be read out as the name of a neighbour.
        if (OwningPanel(l) != panel || l->property("ctrlId").isValid() || l->text().trimmed().isEmpty() ||
            l->objectName().endsWith("_value"))
            continue;
        out.push_back(l);
    }
    return out;
}

// The caption beside a control: in its row on the left (preferred) or on the right, else just above it.
QString CaptionBeside(QWidget* panel, QWidget* control, const std::vector<QLabel*>& captions) {
    const QRect c = RectIn(panel, control);
    QString best;
    // A candidate has to score below this start value, so a caption counts up to 40 pixels away on
    // the left and up to 32 on the right, where 8 is added.
    int bestScore = 41;
    for (QLabel* l : captions) {
        const QRect r = RectIn(panel, l);
        // Same row means an overlap of at least half the lower of the two heights. A caption 16
        // high at y 104 and a control 24 high at y 100 overlap by 119 - 104 = 15, and 8 would do.
        const int overlapY = std::min(r.bottom(), c.bottom()) - std::max(r.top(), c.top());
        const bool sameRow = overlapY >= std::min(r.height(), c.height()) / 2;
        int score = bestScore;
        // The lowest score wins: a caption 6 pixels to the left scores 6, one 6 to the right 14,
        // one 6 above 26. The 2 pixels of tolerance admit captions that slightly overlap the
        // control.
        if (sameRow && r.right() <= c.left() + 2)
            score = c.left() - r.right();
        else if (sameRow && r.left() >= c.right() - 2)
            score = r.left() - c.right() + 8;
        else if (r.bottom() <= c.top() + 2 && c.top() - r.bottom() <= 8 && r.left() < c.right() &&
                 r.right() > c.left())
            score = c.top() - r.bottom() + 20;
        if (score < bestScore) {
            bestScore = score;
            best = l->text();
        }
    }
    return best.simplified();
}

// An LED is a label whose colour carries its state, so its text does not count and it goes on to
// take a caption as its name.
bool HasOwnText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return !b->text().trimmed().isEmpty();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return !g->title().trimmed().isEmpty();
    if (auto* l = qobject_cast<QLabel*>(w))
        return !l->text().trimmed().isEmpty() && !l->property("led").toBool();
    return false;
}

// Sources are tried in order: a name already set, the table, the control's own text, the caption
// beside it, the title of a group box around it.
void NameControls(QWidget* panel) {
    const std::vector<QLabel*> captions = CaptionsOf(panel);
    for (QWidget* w : ControlsOf(panel)) {
        // Names already given stay, so a repeated run works only on controls that are still
        // unnamed.
        if (!w->accessibleName().isEmpty())
            continue;
        QString name;
        if (auto it = kNames.find(w->objectName()); it != kNames.end())
            name = it->second;
        else if (HasOwnText(w))
            continue; // a button or label is named by its own text
        else
            name = CaptionBeside(panel, w, captions);
        // Goes outwards from the control and takes the first group box with a title, stopping at
        // the panel.
        if (name.isEmpty())
            for (QWidget* p = w->parentWidget(); p && p != panel && name.isEmpty(); p = p->parentWidget())
                if (auto* group = qobject_cast<QGroupBox*>(p))
                    name = group->title();
        w->setAccessibleName(name);
    }
}

bool IsReadOnlyDisplay(QWidget* w) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->isReadOnly();
    return false;
}

// Keyboard focus for every control that takes input: graphs take F1 for their help; read-only numeric
// displays stay out of the Tab chain (a click still focuses them, to copy a value).
void SetFocusPolicies(QWidget* panel) {
    // The plot class is tested by its name, which spares this code the plotting header.
    for (QWidget* w : ControlsOf(panel)) {
        if (IsReadOnlyDisplay(w))
            w->setFocusPolicy(Qt::ClickFocus);
        else if (w->inherits("QCustomPlot"))
            w->setFocusPolicy(Qt::StrongFocus);
        // A plain text box would otherwise insert a tab character and keep the focus.
        if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setTabChangesFocus(true);
    }
}

// Controls of a panel in reading order; a child panel is one block at its place.
void AppendReadingOrder(QWidget* panel, std::vector<QWidget*>& out, const QWidget* skip = nullptr) {
    struct Item {
        QRect r;
        QWidget* w;
        bool block;
    };
    std::vector<Item> items;
    // ClickFocus lacks the Tab bit, so the read-only displays drop out here; SetFocusPolicies must
    // have run before.
    for (QWidget* w : ControlsOf(panel))
        if (w->focusPolicy() & Qt::TabFocus)
            items.push_back({RectIn(panel, w), w, false});
    for (QWidget* p : ChildPanelsOf(panel))
        if (p != skip)
            items.push_back({RectIn(panel, p), p, true});
    // The first sort goes by top edge alone; the loop below cuts the result into rows and sorts
    // each from left to right.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.r.top() < b.r.top(); });
    // Items whose tops lie within a few pixels of the row's first item share its row.
    std::vector<Item> ordered;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        // Distance is measured from the row's first item, not from the previous one: tops 100, 106
        // and 112 give a row of the first two, and 112 starts the next.
        while (j < items.size() && items[j].r.top() - items[i].r.top() <= 8)
            ++j;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const Item& a, const Item& b) { return a.r.left() < b.r.left(); });
        ordered.insert(ordered.end(), items.begin() + static_cast<std::ptrdiff_t>(i),
                       items.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    // A child panel's controls all come out before the item after it, so Tab finishes one panel
    // before going on.
    for (const Item& item : ordered) {
        if (item.block)
            AppendReadingOrder(item.w, out);
        else
            out.push_back(item.w);
    }
}

} // namespace

// Call it once the panels are loaded; a panel without a widget is passed over, and without the
// main panel no chain is built.
void ArrangeKeyboardAccess() {
    for (int panel : {gShell.mainPanel, gShell.paraPanel1, gShell.paraPanel2, gShell.recorderPanel,
                      gShell.calibPanel, gShell.connectPanel}) {
        if (QWidget* w = tk::PanelWidget(panel)) {
            NameControls(w);
            SetFocusPolicies(w);
        }
    }
    QWidget* main = tk::PanelWidget(gShell.mainPanel);
    if (!main)
        return;
    // The connection dialog follows the CONNECT button that opens it.
    QWidget* dialog = tk::PanelWidget(gShell.connectPanel);
    std::vector<QWidget*> chain;
    // The dialog is left out here so that its controls do not also appear at its place on the main
    // panel.
    AppendReadingOrder(main, chain, dialog);
    if (dialog) {
        std::vector<QWidget*> dialogChain;
        AppendReadingOrder(dialog, dialogChain);
        auto at =
            std::find(chain.begin(), chain.end(), tk::CtrlWidget(gShell.mainPanel, MAINPANEL_TOGGBTNConnect));
        // If the CONNECT button is not in the chain, the dialog's controls go to the end, where
        // the iterator must not be advanced.
        chain.insert(at == chain.end() ? at : at + 1, dialogChain.begin(), dialogChain.end());
    }
    // The pairs are linked from first to last, since each call places the second widget after the
    // first.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

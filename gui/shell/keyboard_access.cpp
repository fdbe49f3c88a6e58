#include "gui/shell/keyboard_access.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Qt's own interface names a selector by the item chosen on Linux, where the label should come through a
// relation: screen readers then read "RIGHT EDGE" for the evaluation mode. This one names it by its
// accessible name (its caption) and gives the chosen item as its value, as its (read-only) text and as the
// selected item of its list, where screen readers on the accessibility bus look for it; the rest is a combo
// box as Qt has it.
class CaptionedComboBox : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit CaptionedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        const QComboBox* combo = Combo();
        if (t == QAccessible::Name && !combo->accessibleName().isEmpty())
            return combo->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return CurrentItem();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        if (index != 0)
            return nullptr;
        SelectCurrentItem();
        return QAccessible::queryAccessibleInterface(Combo()->view());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        QStringList names{showMenuAction(), pressAction()};
        names.append(QAccessibleWidget::actionNames());
        return names;
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            Combo()->view()->isVisible() ? Combo()->hidePopup() : Combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The chosen item as text that cannot be edited.
    QString text(int startOffset, int endOffset) const override {
        return CurrentItem().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(CurrentItem().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

  private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    // What the selector shows: its chosen item, or the text it shows for a value it does not list.
    QString CurrentItem() const {
        const QComboBox* combo = Combo();
        return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
    }
    // The list's selection follows the chosen item only while the list is open; for those who read the list
    // on the bus it holds the chosen item at any time.
    void SelectCurrentItem() const {
        QComboBox* combo = Combo();
        QItemSelectionModel* selection = combo->view()->selectionModel();
        if (!selection)
            return;
        const QModelIndex current = combo->model()->index(combo->currentIndex(), combo->modelColumn());
        if (current.isValid() ? !selection->isSelected(current) : selection->hasSelection())
            selection->select(current, QItemSelectionModel::ClearAndSelect);
    }
};

QAccessibleInterface* CaptionedComboBoxFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new CaptionedComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

// The label that shows `caption` on the panel becomes the control's buddy: screen readers find the control
// labelled by it, and its shortcut (if it gets one) focuses the control.
void LinkCaption(QWidget* panel, QWidget* control, const QString& caption) {
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (!label->buddy() && label->text().simplified() == caption) {
            label->setBuddy(control);
            return;
        }
}

// Controls with no text of their own and no label beside them.
const std::map<std::string, QString> kNames = {
    {"banner", "Header"},
    {"logo", "KORVA logo"},
    {"evaluationGraph", "Evaluation graph"},
    {"rollGraph", "Roll graph"},
    {"videoGraph", "Video graph"},
    {"spareGraph", "Data graph"},
    {"statusLine", "Status line"},
    {"helpBox1", "Help text"},
    {"helpBox2", "Help text"},
    {"stepsTextBox", "Calibration steps"},
    {"objectiveTypeSelector", "Objective type"},
    {"fileNameBox", "Recorder file name"},
    {"statusBox", "Recorder status"},
    {"durationDays", "Duration, days"},
    {"durationHours", "Duration, hours"},
    {"durationMinutes", "Duration, minutes"},
    {"durationSeconds", "Duration, seconds"},
    {"deviceSelector", "Device"},
    {"serverProtocolSelector", "Server protocol"},
    {"serverPortInput", "Server TCP port"},
    {"deviceHint", "Connection hint"},
};

QRect RectIn(QWidget* panel, QWidget* w) {
    return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
}

// The caption beside a control: in its row on the left (preferred) or on the right, else just above it.
QString CaptionBeside(QWidget* panel, QWidget* control, const std::vector<tk::PanelText>& captions) {
    const QRect c = RectIn(panel, control);
    QString best;
    int bestScore = 41;
    for (const tk::PanelText& caption : captions) {
        const QRect r(caption.rect.left, caption.rect.top, caption.rect.width, caption.rect.height);
        const int overlapY = std::min(r.bottom(), c.bottom()) - std::max(r.top(), c.top());
        const bool sameRow = overlapY >= std::min(r.height(), c.height()) / 2;
        int score = bestScore;
        if (sameRow && r.right() <= c.left() + 2)
            score = c.left() - r.right();
        else if (sameRow && r.left() >= c.right() - 2)
            score = r.left() - c.right() + 8;
        else if (r.bottom() <= c.top() + 2 && c.top() - r.bottom() <= 8 && r.left() < c.right() &&
                 r.right() > c.left())
            score = c.top() - r.bottom() + 20;
        if (score < bestScore) {
            bestScore = score;
            best = QString::fromStdString(caption.text);
        }
    }
    return best.simplified();
}

bool HasOwnText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return !b->text().trimmed().isEmpty();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return !g->title().trimmed().isEmpty();
    if (auto* l = qobject_cast<QLabel*>(w))
        return !l->text().trimmed().isEmpty();
    return false;
}

void NameControls(QWidget* panel) {
    const std::vector<tk::PanelText> captions = tk::GetPanelTexts(panel);
    for (QWidget* w : tk::GetPanelCtrls(panel)) {
        if (!w->accessibleName().isEmpty())
            continue;
        QString name;
        if (auto it = kNames.find(w->objectName().toStdString()); it != kNames.end())
            name = it->second;
        else if (HasOwnText(w))
            continue; // a button or label is named by its own text
        else if ((name = CaptionBeside(panel, w, captions)); !name.isEmpty())
            LinkCaption(panel, w, name);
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
    for (QWidget* w : tk::GetPanelCtrls(panel)) {
        if (IsReadOnlyDisplay(w))
            w->setFocusPolicy(Qt::ClickFocus);
        else if (w->inherits("QCustomPlot"))
            w->setFocusPolicy(Qt::StrongFocus);
        if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setTabChangesFocus(true);
    }
}

// Controls of a panel in reading order; a child panel is one block at its place.
void AppendReadingOrder(QWidget* panel, std::vector<QWidget*>& out, const QWidget* skip = nullptr) {
    struct Item {
        QRect r;
        QWidget* w;
        QWidget* childPanel; // a child panel, a block of its own
    };
    std::vector<Item> items;
    for (QWidget* w : tk::GetPanelCtrls(panel))
        if (w->focusPolicy() & Qt::TabFocus)
            items.push_back({RectIn(panel, w), w, nullptr});
    for (QWidget* child : tk::GetChildPanels(panel))
        if (child != skip)
            items.push_back({RectIn(panel, child), child, child});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.r.top() < b.r.top(); });
    // Items whose tops lie within a few pixels of the row's first item share its row.
    std::vector<Item> ordered;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        while (j < items.size() && items[j].r.top() - items[i].r.top() <= 8)
            ++j;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const Item& a, const Item& b) { return a.r.left() < b.r.left(); });
        ordered.insert(ordered.end(), items.begin() + static_cast<std::ptrdiff_t>(i),
                       items.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    for (const Item& item : ordered) {
        if (item.childPanel)
            AppendReadingOrder(item.childPanel, out);
        else
            out.push_back(item.w);
    }
}

} // namespace

void InstallAccessibleNames() {
    // Once for the process: Qt keeps every factory installed.
    static const bool installed = (QAccessible::installFactory(&CaptionedComboBoxFactory), true);
    (void)installed;
}

void ArrangeKeyboardAccess(Window& w) {
    for (QWidget* panel : {w.shell.mainPanel, w.shell.paraPanel1, w.shell.paraPanel2, w.shell.recorderPanel,
                           w.shell.calibPanel, w.shell.connectPanel}) {
        if (panel) {
            NameControls(panel);
            SetFocusPolicies(panel);
        }
    }
    if (!w.shell.mainPanel)
        return;
    // The connection dialog follows the CONNECT button that opens it.
    QWidget* const dialog = w.shell.connectPanel;
    std::vector<QWidget*> chain;
    AppendReadingOrder(w.shell.mainPanel, chain, dialog);
    if (dialog) {
        std::vector<QWidget*> dialogChain;
        AppendReadingOrder(dialog, dialogChain);
        auto at = std::find(chain.begin(), chain.end(), MainForm(w).connectButton);
        chain.insert(at == chain.end() ? at : at + 1, dialogChain.begin(), dialogChain.end());
    }
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

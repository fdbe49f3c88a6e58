// Toolkit values: reads and sets what controls show (numbers, texts, list items, text box lines, pictures)
// and how they look (dimmed, shown, place, colours, bold, tooltips), and the drop-down part of combo boxes.
// Values set here raise no event.
#include "gui/toolkit/toolkit_internal.h"

#include "gui/toolkit/lamp.h"
#include "gui/toolkit/toolkit_scale.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tk {

// A colour travels as 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0. Bits above the lowest
// 24 are ignored and the result is opaque.
QColor ToColor(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The number beside a slider is a label found by name under the slider's parent: a slider "gain"
// has "gain_value". SetCtrlInt and SetCtrlRange must call this themselves, because they block the
// slider's signals and nothing listening to valueChanged would update the label. Without a parent
// or such a label nothing happens.
void SyncSliderLabel(QSlider* slider) {
    if (auto* label = slider->parentWidget()
                          ? slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_value")
                          : nullptr)
        label->setText(QString::number(slider->value()));
}

namespace {

// The value a selector keeps while it shows one that is not in its list.
constexpr const char* kUnlistedValue = "unlistedValue";

// The inverse of ToColor; alpha is dropped, so colours that differ only in transparency give the
// same number.
std::uint32_t FromColor(const QColor& c) {
    return (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
           static_cast<std::uint32_t>(c.blue());
}

// A selector item's value is its item data; an item without one stands for its index.
int ItemValue(const QComboBox* combo, int index) {
    bool ok = false;
    // `ok` is false both for an item without data and for data that is no number; either way the
    // index stands in, so a plain third item reads as 2.
    const int value = combo->itemData(index).toInt(&ok);
    return ok ? value : index;
}

// The first item with `value`, or -1.
int IndexOfValue(const QComboBox* combo, int value) {
    for (int i = 0; i < combo->count(); ++i)
        if (ItemValue(combo, i) == value)
            return i;
    return -1;
}

} // namespace

// ---- controls -----------------------------------------------------------------------------------------

int GetCtrlInt(QWidget* w) {
    // Null reads as 0. Each kind of control is tried in turn, and what is left over is read as
    // text through GetCtrlDouble.
    if (!w)
        return 0;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int i = combo->currentIndex();
        // No selected item means either a value ShowListValue kept because the list lacks it,
        // which is returned unchanged, or nothing kept at all, which reads as 0.
        return i < 0 ? combo->property(kUnlistedValue).toInt() : ItemValue(combo, i);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return spin->value();
    // Halves round away from zero: 2.5 reads as 3 and -2.5 as -3.
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return static_cast<int>(std::lround(dspin->value()));
    if (auto* slider = qobject_cast<QSlider*>(w))
        return slider->value();
    // A plain push button has no state to report and reads as 0.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isCheckable() && button->isChecked() ? 1 : 0;
    if (auto* lamp = qobject_cast<Lamp*>(w))
        return lamp->isOn() ? 1 : 0;
    return static_cast<int>(std::lround(GetCtrlDouble(w)));
}

std::uint16_t GetCtrlU16(QWidget* w) {
    // The conversion wraps modulo 65536 instead of clamping: -1 reads as 65535 and 70000 as 4464.
    return static_cast<std::uint16_t>(GetCtrlInt(w));
}

double GetCtrlDouble(QWidget* w) {
    if (!w)
        return 0.0;
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return dspin->value();
    // GetCtrlInt and GetCtrlDouble call each other, so each type named here must have its own
    // branch in GetCtrlInt, before that function's last line. A type added here alone would make
    // the two recurse without end.
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QSlider*>(w) ||
        qobject_cast<QAbstractButton*>(w) || qobject_cast<Lamp*>(w))
        return GetCtrlInt(w);
    return QString::fromStdString(GetCtrlString(w)).trimmed().toDouble();
}

std::string GetCtrlString(QWidget* w) {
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
    // The text of a spin box includes its prefix and suffix, so it is not always a bare number;
    // numbers are read through GetCtrlInt or GetCtrlDouble.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    return {};
}

void SetCtrlInt(QWidget* w, int value) {
    if (!w)
        return;
    // While this lives the control emits nothing, so the valueChanged handlers OnUserNumber
    // installs don't take a value set by the program for a user's edit. On return the former
    // blocking state comes back, which lets calls nest, as with SetCtrlString below.
    const QSignalBlocker block(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A value that is not in the list leaves the selection as it is.
        if (const int index = IndexOfValue(combo, value); index >= 0)
            combo->setCurrentIndex(index);
        return;
    }
    // Spin boxes and sliders clamp to their range without a word, so the control may end up with
    // another number than `value`; SetCtrlNumber reports the one it holds.
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value);
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        dspin->setValue(value);
    else if (auto* slider = qobject_cast<QSlider*>(w)) {
        slider->setValue(value);
        SyncSliderLabel(slider);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setChecked(value != 0);
    else if (auto* lamp = qobject_cast<Lamp*>(w))
        lamp->setOn(value != 0);
    else
        SetCtrlString(w, std::to_string(value));
}

void SetCtrlDouble(QWidget* w, double value) {
    if (!w)
        return;
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        const QSignalBlocker block(w);
        dspin->setValue(value);
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QSlider*>(w) ||
               qobject_cast<QAbstractButton*>(w) || qobject_cast<Lamp*>(w)) {
        // Controls that hold whole numbers get the nearest one, 2.5 becoming 3, and SetCtrlInt
        // does the blocking of signals.
        SetCtrlInt(w, static_cast<int>(std::lround(value)));
    } else {
        // Text controls get fixed notation with their own number of decimals: 1.5 appears as
        // "1.500" when no precision was set.
        SetCtrlString(w, QString::number(value, 'f', GetCtrlPrecision(w)).toStdString());
    }
}

namespace {

// Shows `value` in a selector. A value that is not in its list selects no item: the selector shows the number
// and keeps it, so that it goes back to the sensor as it came instead of becoming the first item.
int ShowListValue(QComboBox* combo, int value) {
    const QSignalBlocker block(combo);
    if (const int index = IndexOfValue(combo, value); index >= 0) {
        combo->setCurrentIndex(index);
        // The kept value is removed once a listed one is shown; otherwise GetCtrlInt could report
        // it again when the selection is next empty.
        combo->setProperty(kUnlistedValue, QVariant());
        return value;
    }
    // With a list of 1, 2 and 4, the value 3 is kept here, the selector shows "3 (not in this
    // list)", and GetCtrlInt returns 3. The placeholder is displayed only while the current index
    // is -1, hence the cleared selection.
    combo->setProperty(kUnlistedValue, value);
    combo->setPlaceholderText(QStringLiteral("%1 (not in this list)").arg(value));
    combo->setCurrentIndex(-1);
    return value;
}

} // namespace

// Returns the number the control really holds afterwards, which may differ from the one asked for:
// a spin box ranging to 100 returns 100 for 150, and a text with three decimals returns 0.123 for
// 0.12345. A selector keeps even an unlisted value, so it returns the rounded request.
double SetCtrlNumber(QWidget* w, double value) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return ShowListValue(combo, static_cast<int>(std::lround(value)));
    SetCtrlDouble(w, value);
    return GetCtrlDouble(w);
}

// Calls `edited` when the user changes the number. The connections end when `context` or the
// control is destroyed, so whatever `edited` captures must live as long as `context`. Text
// entries, labels and lamps get no connection.
void OnUserNumber(QWidget* w, QObject* context, std::function<void(double)> edited) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // `activated` comes only from a user's choice, not from setCurrentIndex, and also when the
        // same item is picked again.
        QObject::connect(combo, &QComboBox::activated, context, [combo, edited](int index) {
            if (index >= 0 && index < combo->count())
                edited(ItemValue(combo, index));
        });
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        // Unlike `activated`, valueChanged is emitted for changes made by the program too. Only
        // the signal blocking in the setters keeps those out, so a direct setValue elsewhere would
        // reach `edited`.
        QObject::connect(spin, &QSpinBox::valueChanged, context, [edited](int v) { edited(v); });
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        QObject::connect(dspin, &QDoubleSpinBox::valueChanged, context, [edited](double v) { edited(v); });
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
        QObject::connect(slider, &QSlider::valueChanged, context, [edited](int v) { edited(v); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // `clicked` is not emitted by setChecked. A button that is not checkable reports 0 on each
        // click.
        QObject::connect(button, &QAbstractButton::clicked, context,
                         [edited](bool checked) { edited(checked ? 1 : 0); });
    }
}

void SetCtrlString(QWidget* w, const std::string& text) {
    if (!w)
        return;
    const QSignalBlocker block(w);
    const QString t = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(t);
        // setText leaves the cursor at the end, which would scroll a long text to its tail; moving
        // it to the start shows the beginning.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(t);
        // Labels marked "autoSize" are fitted to the new text, and the fitted size is then
        // recorded as their design size, so that the next rescaling starts from it and not from
        // the size of the former text.
        if (label->property("autoSize").toBool()) {
            label->adjustSize();
            AdoptSize(label);
        }
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        box->setPlainText(t);
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The match is exact and case-sensitive. A text that is not in the list is taken only by
        // an editable combo box; another keeps its selection.
        const int i = combo->findText(t);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(t);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(t);
}

void SetCtrlDimmed(QWidget* w, bool dimmed) {
    if (!w)
        return;
    // The number label of a slider is a separate widget, so it has to be dimmed along with it.
    w->setEnabled(!dimmed);
    if (auto* slider = qobject_cast<QSlider*>(w))
        if (auto* label = slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_value"))
            label->setEnabled(!dimmed);
}

bool IsCtrlDimmed(QWidget* w) {
    // Qt also reports a control as disabled when one of its parents is, so a control on a dimmed
    // panel counts as dimmed.
    return w && !w->isEnabled();
}

void SetCtrlVisible(QWidget* w, bool visible) {
    if (!w)
        return;
    w->setVisible(visible);
    if (visible)
        RaiseBelowDialogs(w);
    if (auto* slider = qobject_cast<QSlider*>(w))
        if (auto* label = slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_value"))
            label->setVisible(visible);
}

bool IsCtrlVisible(QWidget* w) {
    // isHidden tells whether the control itself was hidden, so one left shown on a page that is
    // not on screen still counts as visible; isVisible would say no there.
    return w && !w->isHidden();
}

void SetCtrlPos(QWidget* w, int left, int top) {
    if (w)
        MoveInDesign(w, QPoint(left, top));
}

Rect GetCtrlRect(const QWidget* panelWidget, QWidget* w) {
    if (!w)
        return {};
    // Controls inside group boxes report their position relative to the panel, in design units.
    QPoint topLeft;
    // Positions add up on the way out to the panel: a control at (10, 20) in a group box at (100,
    // 50) lies at left 110, top 70. If `panelWidget` is not among the parents, the walk goes on
    // through the outermost one.
    for (const QWidget* x = w; x && x != panelWidget; x = x->parentWidget())
        topLeft += DesignRect(x).topLeft();
    const QRect r = DesignRect(w);
    // The order is top, left, height, width, not that of QRect.
    return {topLeft.y(), topLeft.x(), r.height(), r.width()};
}

// Returns the control's value under the new range, since narrowing may move it: 80 becomes 50
// under 0 to 50. Signals are blocked, so the caller learns of such a change only from this result.
double SetCtrlRange(QWidget* w, double minimum, double maximum) {
    const QSignalBlocker block(w);
    // Converting a double beyond the range of int is undefined, so the limits are clamped first;
    // the cast then drops the fraction, 2.9 becoming 2.
    const auto whole = [](double v) {
        return static_cast<int>(
            std::clamp(v, double{std::numeric_limits<int>::min()}, double{std::numeric_limits<int>::max()}));
    };
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setRange(whole(minimum), whole(maximum));
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        dspin->setRange(minimum, maximum);
    else if (auto* slider = qobject_cast<QSlider*>(w)) {
        slider->setRange(whole(minimum), whole(maximum));
        SyncSliderLabel(slider);
    }
    return GetCtrlDouble(w);
}

void SetCtrlPrecision(QWidget* w, int digits) {
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        const QSignalBlocker block(w);
        // Fewer decimals can round the value held, which would emit valueChanged if signals were
        // not blocked.
        dspin->setDecimals(digits);
    } else if (w) {
        // Other controls only remember the digits for the next SetCtrlDouble; the text already
        // shown is not rewritten.
        w->setProperty("precision", digits);
    }
}

int GetCtrlPrecision(QWidget* w) {
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return dspin->decimals();
    const QVariant p = w ? w->property("precision") : QVariant();
    return p.isValid() ? p.toInt() : 3;
}

void SetCtrlTooltip(QWidget* w, const std::string& text) {
    if (w)
        w->setToolTip(QString::fromStdString(text));
}

std::string GetCtrlTooltip(QWidget* w) {
    return w ? w->toolTip().toStdString() : std::string();
}

// A style sheet overrides the palette and the font once the widget is polished again: the background, and
// the text colour and weight when the program set them, all go into it.
static void RestyleFrame(QWidget* w) {
    // The sheet is built anew from the three recorded properties and replaces the whole former
    // one, so a declaration that has no property here does not survive.
    QString sheet;
    if (const QVariant c = w->property("tkColor"); c.isValid())
        sheet += QString("background-color: %1;").arg(ToColor(c.toUInt()).name());
    if (const QVariant c = w->property("tkTextColor"); c.isValid())
        sheet += QString(" color: %1;").arg(ToColor(c.toUInt()).name());
    if (const QVariant b = w->property("tkBold"); b.isValid())
        sheet += b.toBool() ? QString(" font-weight: bold;") : QString(" font-weight: normal;");
    w->setStyleSheet(sheet);
}

void SetCtrlColor(QWidget* w, std::uint32_t rgb) {
    if (!w)
        return;
    // The requested colour is recorded on the widget because a style sheet can make the palette
    // differ from what is seen; GetCtrlColor trusts this record first, and RestyleFrame builds
    // from it.
    w->setProperty("tkColor", rgb);
    if (auto* lamp = qobject_cast<Lamp*>(w)) {
        lamp->setColor(ToColor(rgb));
        return;
    }
    QPalette pal = w->palette();
    // Kinds of widgets paint their background with different palette roles: labels and panels with
    // Window, entries with Base, buttons with Button. Setting the three covers them alike.
    pal.setColor(QPalette::Window, ToColor(rgb));
    pal.setColor(QPalette::Base, ToColor(rgb));
    pal.setColor(QPalette::Button, ToColor(rgb));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    // Frames, which include labels and text boxes, get a style sheet even if they had none; other
    // widgets only when they already carry one that would override the palette.
    if (!w->styleSheet().isEmpty() || qobject_cast<QFrame*>(w))
        RestyleFrame(w);
}

void SetCtrlTextColor(QWidget* w, std::uint32_t rgb) {
    if (!w)
        return;
    w->setProperty("tkTextColor", rgb);
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ToColor(rgb));
    pal.setColor(QPalette::Text, ToColor(rgb));
    pal.setColor(QPalette::ButtonText, ToColor(rgb));
    w->setPalette(pal);
    // Without a style sheet the palette is enough. The property is recorded in either case, so a
    // sheet made later by SetCtrlColor includes this text colour.
    if (!w->styleSheet().isEmpty())
        RestyleFrame(w);
}

std::uint32_t GetCtrlTextColor(QWidget* w) {
    if (!w)
        return 0;
    const QVariant c = w->property("tkTextColor");
    return c.isValid() ? c.toUInt() : FromColor(w->palette().color(QPalette::Text));
}

void SetCtrlBold(QWidget* w, bool bold) {
    if (!w)
        return;
    w->setProperty("tkBold", bold);
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
    if (!w->styleSheet().isEmpty())
        RestyleFrame(w);
}

bool IsCtrlBold(QWidget* w) {
    if (!w)
        return false;
    const QVariant b = w->property("tkBold");
    return b.isValid() ? b.toBool() : w->font().bold();
}

std::uint32_t GetCtrlColor(QWidget* w) {
    if (!w)
        return 0;
    const QVariant c = w->property("tkColor");
    return c.isValid() ? c.toUInt() : FromColor(w->palette().color(QPalette::Window));
}

std::string GetListLabel(QWidget* w, int index) {
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo ? combo->itemText(index).toStdString() : std::string();
}

std::string GetListLabelOfValue(QWidget* w, int value) {
    auto* combo = qobject_cast<QComboBox*>(w);
    // A widget that is no combo box leaves the index at -1, which also keeps the next line from
    // using the null pointer.
    const int index = combo ? IndexOfValue(combo, value) : -1;
    return index >= 0 ? combo->itemText(index).toStdString() : std::string();
}

int GetListValue(QWidget* w, int index) {
    auto* combo = qobject_cast<QComboBox*>(w);
    if (!combo)
        return 0;
    // The bounds are checked here because ItemValue would answer a missing item with the index
    // itself. The 0 for "no such item" looks the same as an item whose value is 0.
    return index >= 0 && index < combo->count() ? ItemValue(combo, index) : 0;
}

void ReplaceListItem(QWidget* w, int index, const std::string& label, int value) {
    auto* combo = qobject_cast<QComboBox*>(w);
    if (!combo || index < 0)
        return;
    const QSignalBlocker block(combo);
    // An index past the end appends one item, whatever the gap: index 9 in a list of three creates
    // item 3.
    if (index >= combo->count()) {
        combo->addItem(QString::fromStdString(label), value);
    } else {
        combo->setItemText(index, QString::fromStdString(label));
        combo->setItemData(index, value);
    }
}

void ClearListCtrl(QWidget* w) {
    auto* combo = qobject_cast<QComboBox*>(w);
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    // clear() also empties the entry field of an editable combo box, so what was typed there is
    // saved first and put back.
    const QString typed = combo->currentText();
    combo->clear();
    if (combo->isEditable())
        combo->setEditText(typed);
}

void ReplaceTextBoxLine(QWidget* w, int line, const std::string& text) {
    auto* box = qobject_cast<QPlainTextEdit*>(w);
    if (!box || line < 0)
        return;
    QStringList lines = box->toPlainText().split('\n');
    while (lines.size() <= line)
        lines << QString();
    lines[line] = QString::fromStdString(text);
    const QSignalBlocker block(box);
    box->setPlainText(lines.join('\n'));
}

std::string GetTextBoxLine(QWidget* w, int line) {
    auto* box = qobject_cast<QPlainTextEdit*>(w);
    if (!box)
        return {};
    const QStringList lines = box->toPlainText().split('\n');
    return line >= 0 && line < lines.size() ? lines[line].toStdString() : std::string();
}

int DisplayImageFile(QWidget* w, const std::string& path) {
    auto* label = qobject_cast<QLabel*>(w);
    if (!label)
        return -1;
    QPixmap pixmap;
    // The file is loaded before the label is touched, so a failure returns -1 and leaves the
    // former picture in place.
    if (!pixmap.load(QString::fromStdString(path)))
        return -1;
    label->setPixmap(pixmap);
    SetDesignPixmap(label, pixmap);
    return 0;
}

namespace {

// A text entry's drop-down part, kept on the entry itself (gone with it, or when discarded).
constexpr const char* kDropDown = "tkDropDown";

QToolButton* DropDownOf(const QWidget* w) {
    // The button is stored as a plain QObject pointer and cast back; an entry without a drop-down
    // part gives null.
    return w ? qobject_cast<QToolButton*>(w->property(kDropDown).value<QObject*>()) : nullptr;
}

} // namespace

// Turns a line edit into a combo box by placing a menu button beside it. Other widgets, and an
// entry that already has its button, are left alone, so repeated calls do not stack buttons.
void MakeComboBox(QWidget* w, std::uint32_t listColor) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit || DropDownOf(edit))
        return;
    auto* button = new QToolButton(edit->parentWidget());
    button->setObjectName(edit->objectName() + "_dropDown");
    button->setArrowType(Qt::DownArrow);
    const QRect e = DesignRect(edit);
    // The button is a square as high as the entry, touching its right edge: an entry at x 10, 80
    // wide and 20 high, gets a 20 by 20 button at x 90. Both rectangles are in design units, so
    // they stay together when the window is resized.
    RegisterScaledWidget(button, QRect(e.x() + e.width(), e.y(), e.height(), e.height()));
    auto* menu = new QMenu(button);
    menu->setStyleSheet(QString("QMenu { background-color: %1; }").arg(ToColor(listColor).name()));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    QObject::connect(menu, &QMenu::triggered, edit, [edit](QAction* a) { edit->setText(a->text()); });
    // The button starts hidden, until SetComboDropDownVisible shows it.
    button->hide();
    edit->setProperty(kDropDown, QVariant::fromValue<QObject*>(button));
    // The property holds a bare pointer, so it is cleared as soon as the button dies, whoever
    // deletes it; otherwise DropDownOf would follow a dangling one. With `edit` as context, the
    // handler is dropped if the entry goes first.
    QObject::connect(button, &QObject::destroyed, edit, [edit] { edit->setProperty(kDropDown, QVariant()); });
}

void SetComboDropDownVisible(QWidget* w, bool visible) {
    if (QToolButton* button = DropDownOf(w))
        button->setVisible(visible);
}

bool IsComboDropDownVisible(QWidget* w) {
    const QToolButton* button = DropDownOf(w);
    return button && !button->isHidden();
}

void SetComboItems(QWidget* w, const std::vector<std::string>& items) {
    QToolButton* button = DropDownOf(w);
    if (!button)
        return;
    button->menu()->clear();
    for (const auto& item : items)
        button->menu()->addAction(QString::fromStdString(item));
}

void DiscardComboBox(QWidget* w) {
    // Deleting the button takes its menu along and, through the `destroyed` handler, clears the
    // entry's property, so MakeComboBox can be used on it again. Deleting null does nothing.
    delete DropDownOf(w);
}

bool IsComboBox(QWidget* w) {
    return DropDownOf(w) != nullptr;
}

void TakeDesignedItemValues(QWidget* panel) {
    // Designer files give a selector's item values as one "itemValues" text ("1,2,4,8"): each becomes its
    // item's data, and an item it names no number for keeps its index.
    for (QComboBox* combo : panel->findChildren<QComboBox*>()) {
        const QVariant listed = combo->property("itemValues");
        if (!listed.isValid())
            continue;
        const QStringList parts = listed.toString().split(',', Qt::SkipEmptyParts);
        for (int i = 0; i < combo->count() && i < parts.size(); ++i) {
            bool ok = false;
            // A part that is no number still uses up its place: with "1,x,4" the second item keeps
            // its index 1 as value and the third gets 4.
            const int value = parts[i].trimmed().toInt(&ok);
            if (ok)
                combo->setItemData(i, value);
        }
        // Removing the property makes a second call skip this selector, so values changed at run
        // time are not overwritten by the designed ones.
        combo->setProperty("itemValues", QVariant());
    }
}

} // namespace tk

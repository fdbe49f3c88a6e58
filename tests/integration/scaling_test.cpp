// The window at today's sizes and densities: the panels stretch with the window, the graphs grow, the
// toolkit's rectangles stay those of the panel description, and no text is wider than its box. The suite
// also runs with QT_SCALE_FACTOR at 1.5 and 2 (tests/CMakeLists.txt).
#include "support/tool_fixture.h"

#include "gui/params/help_texts.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

constexpr int kDesignWidth = 780;
constexpr int kDesignHeight = 548;

class Scaling : public ToolFixture {
  protected:
    static QWidget* Window() { return W().shell.mainPanel; }
    static void ResizeWindow(int width, int height) {
        Window()->resize(width, height);
        QCoreApplication::processEvents();
    }
    static int TextWidth(const QWidget* w, const QString& text) {
        int widest = 0;
        for (const QString& line : text.split('\n'))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        return widest;
    }
    // The room a control leaves for its text, by the style that draws it; -1 for controls without text.
    static int TextRoom(QWidget* w, QString* text) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap())
                return -1;
            *text = label->text();
            return label->contentsRect().width() - 2 * label->margin() -
                   2 * label->indent() * (label->indent() > 0);
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            opt.text = box->text();
            *text = box->text();
            return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
        }
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            *text = radio->text();
            return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio).width();
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            *text = button->text();
            return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            *text = button->text();
            return button->contentsRect().width() - 4;
        }
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            *text = group->title();
            return group->width();
        }
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            auto* edit = spin->findChild<QLineEdit*>();
            *text = spin->text();
            return edit ? edit->width() - 4 : -1;
        }
        return -1;
    }
    // Every text a visible control shows, and every item a selector may show, against its room.
    static std::vector<std::string> ClippedTexts() {
        std::vector<std::string> clipped;
        for (QWidget* w : Window()->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            auto report = [&](const QString& text, int need, int room) {
                clipped.push_back(w->objectName().toStdString() + " \"" + text.toStdString() + "\" needs " +
                                  std::to_string(need) + " px, has " + std::to_string(room));
            };
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                QStyleOptionComboBox opt;
                opt.initFrom(combo);
                opt.editable = combo->isEditable();
                const int room =
                    combo->style()
                        ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                        .width();
                for (int i = 0; i < combo->count(); ++i)
                    if (TextWidth(combo, combo->itemText(i)) > room)
                        report(combo->itemText(i), TextWidth(combo, combo->itemText(i)), room);
                continue;
            }
            QString text;
            const int room = TextRoom(w, &text);
            if (room < 0 || text.isEmpty())
                continue;
            const int need = TextWidth(w, text);
            if (need > room)
                report(text, need, room);
        }
        return clipped;
    }
    // Shows each page in turn (and the connection dialog) and collects what is clipped.
    std::vector<std::string> ClippedOnEveryPage() {
        std::vector<std::string> all;
        tk::DisplayPanel(W().shell.connectPanel);
        for (QWidget* page :
             {W().shell.paraPanel1, W().shell.paraPanel2, W().shell.recorderPanel, W().shell.calibPanel}) {
            for (QWidget* other :
                 {W().shell.paraPanel1, W().shell.paraPanel2, W().shell.recorderPanel, W().shell.calibPanel})
                tk::HidePanel(other);
            tk::DisplayPanel(page);
            for (const std::string& c : ClippedTexts())
                if (std::find(all.begin(), all.end(), c) == all.end())
                    all.push_back(c);
        }
        return all;
    }
};

TEST_F(Scaling, RunsAtTheScreenScaleItWasGiven) {
    StartTool();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    EXPECT_DOUBLE_EQ(Window()->devicePixelRatioF(), factor.isEmpty() ? 1.0 : factor.toDouble());
}

struct SizeCase {
    const char* name;
    int width, height;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ScalingSizes : public Scaling, public testing::WithParamInterface<SizeCase> {};

TEST_P(ScalingSizes, NoTextIsWiderThanItsBox) {
    StartTool();
    ResizeWindow(GetParam().width, GetParam().height);
    // The help boxes with their longest texts.
    QTest::keyClick(EvaluationForm().averageSelector, Qt::Key_F1);
    QTest::keyClick(EvaluationForm().evaluationModeSelector, Qt::Key_F1);
    const std::vector<std::string> clipped = ClippedOnEveryPage();
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScalingSizes,
    testing::Values(SizeCase{"designSize", kDesignWidth, kDesignHeight},
                    SizeCase{"halfAgainAsLarge", kDesignWidth * 3 / 2, kDesignHeight * 3 / 2},
                    SizeCase{"wideScreen", kDesignWidth * 2, kDesignHeight * 3 / 2}),
    [](const testing::TestParamInfo<SizeCase>& tested) { return std::string(tested.param.name); });

TEST_F(Scaling, GraphsGrowWithTheWindowWhileTheToolkitKeepsTheDesignRectangles) {
    StartTool();
    const tk::Rect rollBefore = tk::GetCtrlRect(W().shell.mainPanel, MainForm().rollGraph);
    const tk::Rect evalMode = tk::GetCtrlRect(W().shell.paraPanel1, EvaluationForm().evaluationModeSelector);
    ResizeWindow(kDesignWidth * 2, kDesignHeight * 3 / 2);

    QWidget* roll = MainForm().rollGraph;
    EXPECT_NEAR(roll->width(), rollBefore.width * 2, 1);
    EXPECT_NEAR(roll->height(), rollBefore.height * 3 / 2, 1);
    EXPECT_NEAR(roll->x(), rollBefore.left * 2, 1);
    EXPECT_GT(roll->font().pointSizeF(), QApplication::font().pointSizeF());

    const tk::Rect rollAfter = tk::GetCtrlRect(W().shell.mainPanel, MainForm().rollGraph);
    EXPECT_EQ(rollAfter.width, rollBefore.width);
    EXPECT_EQ(rollAfter.left, rollBefore.left);
    EXPECT_EQ(tk::GetCtrlRect(W().shell.paraPanel1, EvaluationForm().evaluationModeSelector).top,
              evalMode.top);
    EXPECT_EQ(tk::GetPanelRect(W().shell.paraPanel1).left, 8);

    // A help box is placed in design units and lands beside its control on the stretched panel.
    QTest::keyClick(EvaluationForm().evaluationModeSelector, Qt::Key_F1);
    const tk::Rect box = tk::GetCtrlRect(W().shell.mainPanel, MainForm().helpBox1);
    EXPECT_EQ(box.left, 8 + evalMode.left + evalMode.width + 20);
    QWidget* boxWidget = MainForm().helpBox1;
    EXPECT_NEAR(boxWidget->x(), box.left * 2, 1);
    EXPECT_NEAR(boxWidget->y(), box.top * 3 / 2.0, 1);

    // Back to the design size, everything is where the panel description puts it.
    ResizeWindow(kDesignWidth, kDesignHeight);
    EXPECT_EQ(roll->geometry(), QRect(rollBefore.left, rollBefore.top, rollBefore.width, rollBefore.height));
}

// Every part a page or the dialog places (its group boxes above all) grows with the window, so that the
// controls inside stay within their frames.
TEST_F(Scaling, PagesAndTheDialogGrowAllTheirParts) {
    StartTool();
    std::vector<std::pair<QWidget*, QRect>> parts;
    for (QWidget* panel : {W().shell.paraPanel1, W().shell.paraPanel2, W().shell.recorderPanel,
                           W().shell.calibPanel, W().shell.connectPanel})
        for (QWidget* part : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!part->isWindow())
                parts.emplace_back(part, part->geometry());
    ASSERT_GT(parts.size(), 20u);
    ResizeWindow(kDesignWidth * 2, kDesignHeight * 3 / 2);
    for (const auto& [part, design] : parts) {
        EXPECT_NEAR(part->width(), design.width() * 2, 1) << part->objectName().toStdString();
        EXPECT_NEAR(part->height(), design.height() * 3 / 2.0, 1) << part->objectName().toStdString();
    }
}

TEST_F(Scaling, WindowDoesNotShrinkBelowItsDesignSize) {
    StartTool();
    ResizeWindow(400, 300);
    EXPECT_EQ(Window()->size(), QSize(kDesignWidth, kDesignHeight));
}

// Without a window manager nothing holds the minimum size: any X client can make the window smaller. Its
// content then keeps the design size (clipped at the window's edge) rather than cutting every text.
TEST_F(Scaling, AWindowForcedBelowItsMinimumCutsNoText) {
    StartTool();
    const QSize minimum = Window()->minimumSize();
    Window()->setMinimumSize(0, 0); // stands in for a resize that no window manager refused
    ResizeWindow(400, 300);
    ASSERT_EQ(Window()->size(), QSize(400, 300));
    const std::vector<std::string> clipped = ClippedOnEveryPage();
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    EXPECT_EQ(MainForm().evalEndInput->width(),
              tk::GetCtrlRect(W().shell.mainPanel, MainForm().evalEndInput).width);
    Window()->setMinimumSize(minimum);
}

} // namespace

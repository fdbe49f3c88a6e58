// The tool without a mouse: every control is named for a screen reader and takes the focus where it takes
// input, Tab walks the window in reading order, the keyboard drives RUN, STOP, GET and the page buttons,
// and F1 opens a control's help.
#include "integration/live_mode_fixture.h"

#include "gui/params/help_texts.h"
#include "gui/shell/shell.h"
#include "gui/window/param_state.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

class Keyboard : public LiveModeFixture {
  protected:
    void StartActive() {
        StartTool();
        QWidget* window = W().shell.mainPanel;
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static std::vector<QWidget*> Panels() {
        return {W().shell.mainPanel,     W().shell.paraPanel1, W().shell.paraPanel2,
                W().shell.recorderPanel, W().shell.calibPanel, W().shell.connectPanel};
    }
    static std::vector<QWidget*> Controls(QWidget* panel) { return tk::GetPanelCtrls(panel); }
    // What a screen reader announces: the accessible name, or a button's or label's own text.
    static QString NameOf(QWidget* w) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        return {};
    }
    static bool TakesInput(QWidget* w) {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            return !spin->isReadOnly();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return !edit->isReadOnly();
        return qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
               qobject_cast<QSlider*>(w) || w->inherits("QCustomPlot");
    }
    static std::string ControlName(QWidget* w) {
        // The control a part belongs to is the one its tag names.
        while (w && w->property("tkCtrl").value<QObject*>() != w)
            w = w->parentWidget();
        return w ? w->objectName().toStdString() : std::string("(none)");
    }
    static void Key(QWidget* control, Qt::Key key) { QTest::keyClick(control, key); }
};

TEST_F(Keyboard, EveryControlHasANameAndTakesTheFocusWhereItTakesInput) {
    StartActive();
    int inputs = 0;
    for (QWidget* panel : Panels()) {
        tk::DisplayPanel(panel); // a hidden page cannot take the focus
        for (QWidget* w : Controls(panel)) {
            EXPECT_FALSE(NameOf(w).trimmed().isEmpty()) << w->objectName().toStdString() << " has no name";
            if (!TakesInput(w))
                continue;
            ++inputs;
            EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
            if (!w->isEnabled() || !w->isVisible())
                continue;
            w->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))
                << w->objectName().toStdString() << " cannot take the focus";
        }
        if (panel != W().shell.mainPanel)
            tk::HidePanel(panel);
    }
    EXPECT_GT(inputs, 40);
}

struct NameCase {
    const char* name;
    QWidget* control;
};

TEST_F(Keyboard, ControlsAreNamedByTheCaptionBesideThem) {
    StartActive();
    const NameCase cases[] = {
        {"Evaluation mode", EvaluationForm().evaluationModeSelector},
        {"Min. pixels", EvaluationForm().triggerPixelInput},
        {"Power", SignalForm().powerSlider},
        {"E-BEG", MainForm().evalBeginInput},
        {"E-END", MainForm().evalEndInput}, // caption on the right
        {"Trig. pix.", MainForm().triggerPixelsDisplay},
        {"Roll graph", MainForm().rollGraph},
        {"COM port / Net address", ConnectionForm().portNumberInput},
        {"Samples", RecorderForm().sampleCountInput},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.control->accessibleName().toStdString(), c.name);
}

// A screen reader announces a selector by the name its accessible interface gives, and the label that
// labels it: both are the caption beside it, not the value chosen or the group's title.
TEST_F(Keyboard, SelectorsAreAnnouncedByTheirCaption) {
    StartActive();
    const NameCase cases[] = {
        {"Evaluation mode", EvaluationForm().evaluationModeSelector},
        {"Average [scans]", EvaluationForm().averageSelector},
        {"Tolerance mode", EvaluationForm().toleranceModeSelector},
        {"RS-232 mode", RecorderForm().transferModeSelector},
    };
    for (const NameCase& c : cases) {
        QWidget* combo = c.control;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_FALSE(a->text(QAccessible::Value).isEmpty()) << "the chosen item is its value";
        // Labelled first by the caption, then (as Qt adds it) by the group around it.
        const auto labels = a->relations(QAccessible::Label);
        ASSERT_FALSE(labels.empty()) << c.name;
        EXPECT_EQ(labels[0].first->text(QAccessible::Name).toStdString(), c.name);
    }
}

TEST_F(Keyboard, TabWalksTheWindowInReadingOrderWithTheShownPageAsOneBlock) {
    StartActive();
    MainForm().evaluationPageButton->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    for (int i = 0; i < 80; ++i) {
        visited.push_back(ControlName(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (ControlName(QApplication::focusWidget()) == visited.front())
            break;
    }
    const std::vector<std::string> expected = {"evaluationPageButton",
                                               "signalPageButton",
                                               "recorderPageButton",
                                               "calibrationPageButton",
                                               "evaluationModeSelector",
                                               "averageSelector",
                                               "polaritySelector",
                                               "toleranceModeSelector",
                                               "upperToleranceInput",
                                               "lowerToleranceInput",
                                               "analogOutModeSelector",
                                               "analogZoomSelector",
                                               "evalBeginInput",
                                               "zoomButton",
                                               "evalEndInput",
                                               "runButton",
                                               "stopButton",
                                               "videoButton",
                                               "connectButton",
                                               "sendButton",
                                               "getButton",
                                               "ramButton",
                                               "eepromButton",
                                               "fileButton"};
    auto it = visited.begin();
    for (const std::string& name : expected) {
        it = std::find(it, visited.end(), name);
        ASSERT_NE(it, visited.end()) << name << " not reached in order; visited:\n"
                                     << testing::PrintToString(visited);
    }
    for (const std::string& name : visited)
        EXPECT_EQ(name.find("CC_SLIDE"), std::string::npos) << "a control of a hidden page took the focus";

    // The open connection dialog comes right after the CONNECT button.
    tk::DisplayPanel(W().shell.connectPanel);
    MainForm().connectButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(W().shell.connectPanel->isAncestorOf(QApplication::focusWidget()))
        << ControlName(QApplication::focusWidget());
}

TEST_F(Keyboard, SpaceAndEnterDriveRunStopGetAndThePages) {
    StartActive();
    // RUN with Space, STOP with Enter while run mode goes on.
    bool ran = false;
    QTimer::singleShot(600, TestScope(), [&] {
        ran = !W().sensor.liveModeStopped();
        Key(MainForm().stopButton, Qt::Key_Return);
    });
    Key(MainForm().runButton, Qt::Key_Space);
    WaitForOperations(); // run mode runs until the STOP above
    EXPECT_TRUE(ran);
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_GT(FramesWithCommand(frame::CMD_RUN).size(), 2u);

    // GET with Enter reads both frames from the sensor's RAM.
    sim_->markLog();
    Key(MainForm().getButton, Qt::Key_Return);
    WaitForOperations();
    EXPECT_EQ(FramesWithCommand(frame::CMD_READ_RAM).size(), 2u);
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");

    // A page button with Space: its page shows, the others' buttons go off.
    Key(MainForm().signalPageButton, Qt::Key_Space);
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel2));
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.paraPanel1));
    EXPECT_EQ(tk::GetCtrlInt(MainForm().evaluationPageButton), 0);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().signalPageButton), 1);
}

TEST_F(Keyboard, F1OnTheFocusedControlTogglesItsHelpText) {
    StartActive();
    QWidget* box = MainForm().helpBox1;
    Key(EvaluationForm().evaluationModeSelector, Qt::Key_F1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox1),
              HelpTextFor(W(), HelpPanel::Evaluation, "evaluationModeSelector"));
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().evaluationModeSelector),
              W().sensor.params().para0.evalMode); // F1 chose nothing
    Key(EvaluationForm().evaluationModeSelector, Qt::Key_F1);
    EXPECT_FALSE(box->isVisible());
}

} // namespace

#include "gui/shell/main_panel.h"
#include "gui/window/window.h"

#include "core/memory_target.h"
#include "gui/display/graph_view.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/run_mode.h"
#include "gui/display/video_mode.h"
#include "gui/params/parameter_controls.h"
#include "gui/params/teach_reset.h"
#include "gui/shell/connection_dialog.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/window_closing.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/memory_target.h"
#include "gui/window/page_switch.h"
#include "gui/window/shell_state.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

const Ui::MainPanel& MainForm(Window& w) {
    return w.mainWindow->form();
}

MainPanel::MainPanel(Window& window) : window_(window) {
    ui_.setupUi(this);
}

// Where the protocol needs press and release apart, `pressed` (a mouse press, Space, or the click that
// Return and Enter make) ends what runs on the line and `clicked` acts. Values the program sets raise none
// of these: the window sets them with the signals blocked.
void MainPanel::wireUserActions() {
    Window& w = window_;
    const auto onUser = [this, &w](QAbstractButton* button, auto signal, void (*action)(Window&)) {
        connect(button, signal, this, tk::CountedAction(w, action));
    };
    onUser(ui_.runButton, &QAbstractButton::pressed, &PressRun);
    onUser(ui_.runButton, &QAbstractButton::clicked, &StartRunMode);
    onUser(ui_.stopButton, &QAbstractButton::pressed, &StopOnPress);
    onUser(ui_.stopButton, &QAbstractButton::clicked, &StopOnRelease);
    onUser(ui_.videoButton, &QAbstractButton::clicked, &StartVideoMode);
    onUser(ui_.resetButton, &QAbstractButton::clicked, &ResetExtremes);
    // The view toggles report the user's choice to the window's view of its graphs.
    for (const auto& [toggle, choose] :
         {std::pair{ui_.zoomButton, &ChooseRollZoom}, std::pair{ui_.rawButton, &ChooseRawThresholds}})
        connect(toggle, &QAbstractButton::clicked, this, tk::CountedAction(w, choose));
    onUser(ui_.connectButton, &QAbstractButton::pressed, &EndLiveMode);
    connect(ui_.connectButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &OpenConnectionDialog));
    // Any other key on STOP stops as its press does.
    ui_.stopButton->installEventFilter(this);

    onUser(ui_.sendButton, &QAbstractButton::clicked, &SendParameters);
    onUser(ui_.getButton, &QAbstractButton::pressed, &PrepareGettingParameters);
    onUser(ui_.getButton, &QAbstractButton::clicked, &GetParameters);
    // The three memory buttons act as one choice; a click on the one already chosen keeps it.
    const struct {
        QAbstractButton* button;
        int target;
    } targets[] = {
        {ui_.ramButton, MEMORY_RAM}, {ui_.eepromButton, MEMORY_EEPROM}, {ui_.fileButton, MEMORY_FILE}};
    for (const auto& t : targets)
        connect(t.button, &QAbstractButton::clicked, this,
                tk::CountedAction(
                    w, [target = t.target](Window& window) { SelectMemoryTarget(window, target); }));

    // The evaluation window's inputs take a number when its entry is finished (keyboard tracking is off).
    connect(ui_.evalBeginInput, &QSpinBox::valueChanged, this, tk::CountedAction(w, &EvalBeginEntered));
    connect(ui_.evalEndInput, &QSpinBox::valueChanged, this, tk::CountedAction(w, &EvalEndEntered));

    const struct {
        QAbstractButton* button;
        Page page;
    } pages[] = {{ui_.evaluationPageButton, Page::Evaluation},
                 {ui_.signalPageButton, Page::Signal},
                 {ui_.recorderPageButton, Page::Recorder},
                 {ui_.calibrationPageButton, Page::Calibration}};
    for (const auto& p : pages) {
        connect(p.button, &QAbstractButton::pressed, this,
                tk::CountedAction(
                    w, [button = p.button](Window& window) { ReleaseOtherPageButtons(window, button); }));
        connect(p.button, &QAbstractButton::clicked, this,
                tk::CountedAction(w, [page = p.page](Window& window) { ShowPage(window, page); }));
    }

    // A click on a help box hides it.
    for (QWidget* box : {static_cast<QWidget*>(ui_.helpBox1), static_cast<QWidget*>(ui_.helpBox2)})
        tk::HideOnClick(box, w.userActions);
}

bool MainPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.stopButton && event->type() == QEvent::KeyPress && ui_.stopButton->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool pressesTheButton = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!pressesTheButton && key != Qt::Key_F1) {
            const tk::UserActionScope counted(window_.userActions);
            StopOnPress(window_);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainPanel::closeEvent(QCloseEvent* event) {
    event->ignore();
    const tk::UserActionScope counted(window_.userActions);
    CloseMainWindow(window_);
}

void MainPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShowRollGraphTraces(window_);
}

void MainPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return QWidget::mouseDoubleClickEvent(event);
    const tk::UserActionScope counted(window_.userActions);
    tk::SetPanelSize(this, 548, 780);
    tk::CenterPanel(this);
}

// The displays and graphs take no actions: they are listed for their names, focus and help. The analog group
// comes before the displays inside it, whose events would otherwise go to the group.
std::vector<QWidget*> MainPanel::controls() const {
    return {ui_.banner,
            ui_.logo,
            ui_.portNumberDisplay,
            ui_.measuredValueDisplay,
            ui_.lengthDisplay,
            ui_.upperToleranceMmDisplay,
            ui_.leftEdgeDisplay,
            ui_.rightEdgeDisplay,
            ui_.lowerToleranceMmDisplay,
            ui_.output1Lamp,
            ui_.output2Lamp,
            ui_.triggerPixelsDisplay,
            ui_.analogGroup,
            ui_.analogOutDisplay,
            ui_.analogMaxDisplay,
            ui_.analogMinDisplay,
            ui_.evaluationGraph,
            ui_.rollGraph,
            ui_.videoGraph,
            ui_.spareGraph,
            ui_.statusLine,
            ui_.evaluationPageButton,
            ui_.signalPageButton,
            ui_.recorderPageButton,
            ui_.calibrationPageButton,
            ui_.evalBeginInput,
            ui_.zoomButton,
            ui_.rawButton,
            ui_.evalEndInput,
            ui_.runButton,
            ui_.stopButton,
            ui_.videoButton,
            ui_.connectButton,
            ui_.resetButton,
            ui_.sendButton,
            ui_.getButton,
            ui_.ramButton,
            ui_.eepromButton,
            ui_.fileButton};
}

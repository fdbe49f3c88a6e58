/*
 * Finds a help text by panel and control name in a fixed table and shows it in one of three shared
 * boxes near the control. RequestHelp maps the panel widget to a HelpPanel, finds the table row,
 * computes the box's position from the row's anchor and offsets, and then shows, moves or hides
 * the box. The text goes through HelpTextFor, which can replace a row's wording according to the
 * sensor's model. The state kept between calls is the owner of each box, held in the window's
 * shell state, and together with the box's visibility it decides between showing and hiding.
 */
#include "gui/params/help_texts.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"

#include <optional>
#include <utility>

namespace {

// Where the box's left edge goes, from the control's bounding rectangle (L, W) plus an offset.
enum class Anchor {
    RightEdge,      // L + W + dx
    LeftEdge,       // L + dx
    LeftMinusWidth, // L - W + dx
    WidthOnly,      // W + dx (the control's left edge is not added)
    RollGraph,      // L + dx and T + dy of the roll graph, whichever graph asked
};

// Panel and control form the key of a row; the other members say which box to use, where it goes
// and what it says. The name has to match the widget's object name exactly, capitals included. A
// widget renamed without its row raises no error: its right click finds nothing and RequestHelp
// returns false.
struct HelpEntry {
    HelpPanel panel;     // the panel the control is on: controls of two panels may share a name
    const char* control; // the control's object name
    // RequestHelp also uses this number, less one, as the index into helpOwner, so the numbering
    // has to start at 1.
    int box;             // 1, 2: HelpText1, HelpText2 on the main panel; 3: the connection dialog's help box
    Anchor anchor;
    // Added to the position the anchor gives. A negative value shifts the box to the left, as the
    // -200 of discardButton does.
    int dx;
    // Added to the top edge of the control, or of the roll graph for the RollGraph anchor. A
    // negative value starts the box higher than that edge.
    int dy;
    const char* text;
};

// Texts are shown exactly as written here, trailing blanks included.
const HelpEntry kHelp[] = {
    {HelpPanel::Evaluation, "evaluationModeSelector", 1, Anchor::RightEdge, 20, -10,
     "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the KORVA-sensor."},
    {HelpPanel::Evaluation, "toleranceModeSelector", 1, Anchor::RightEdge, 20, -10,
     "TOLERANCE-MODE:\nDrop-down element to select a working \nmode for the setting of the upper and\nlower "
     "tolerance limit."},
    {HelpPanel::Evaluation, "internalTriggerSelector", 1, Anchor::RightEdge, 20, -5,
     "INTERNAL-TRIGG-MODE:\nDrop-down element to select an\ninternal trigger mode at the KORVA-sensor."},
    {HelpPanel::Evaluation, "triggerPixelInput", 1, Anchor::RightEdge, 20, -5,
     "MIN-TRIGGER-PIXEL:\nNumerical input to set the minimum \nnumber of pixel for the internal-trigger "
     "\nevent at the KORVA-sensor."},
    {HelpPanel::Evaluation, "polaritySelector", 1, Anchor::RightEdge, 20, -10,
     "POLARITY:\nDrop-down element to change the polarity\n(0V,+24VDC) of the digital outputs OUTx,\nof the "
     "KORVA-sensor."},
    {HelpPanel::Evaluation, "averageSelector", 2, Anchor::RightEdge, 20, -10,
     "AVERAGE:\nNumber of CCD-scans which are stored\nin a ring-buffer. On each main-loop-cycle\na "
     "mean-value is calculated out of the\nthe ring-buffer.\nThe switching frequency is not "
     "reduced!\nAveraging affects the analog output\nvoltage (lowpass-behaviour)."},
    {HelpPanel::Evaluation, "analogOutModeSelector", 1, Anchor::RightEdge, 20, -10,
     "ANALOG-OUT:\nDrop-down element to preset the mode\nof the analog output. The analog-output\nis "
     "connected to /pin8/red/8-pole socket."},
    {HelpPanel::Evaluation, "analogZoomSelector", 1, Anchor::RightEdge, 20, -10,
     "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n"},
    {HelpPanel::Evaluation, "upperToleranceInput", 1, Anchor::RightEdge, 20, -10,
     "TOLERANCE-HIGH:\nNumerical input field to preset the upper\ntolerance limit in [pixel] at the "
     "hardware."},
    {HelpPanel::Evaluation, "lowerToleranceInput", 1, Anchor::RightEdge, 20, -10,
     "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in [pixel] at the "
     "hardware."},
    {HelpPanel::Signal, "hardwareModeSelector", 1, Anchor::RightEdge, 20, -10,
     "HARDWARE OPERATION-MODE:\nDrop-down element to enable or disable \nharware components e.g. the button "
     "or\npotentiometer at the KORVA-housing."},
    {HelpPanel::Signal, "externalInputSelector", 1, Anchor::RightEdge, 20, -10,
     "TRIGGER-MODE:\nSelect a trigger-mode at the KORVA-sensor.\nFor external-modes use <pin3/green>\nof "
     "8-pole. fem. connector.\nInput is HIGH-active! +Ub at <pin3/green>."},
    {HelpPanel::Signal, "powerSlider", 1, Anchor::RightEdge, 160, -10,
     "POWER:\nWith this slider, the power of the light-\nsource at the KORVA-sensor can be set."},
    {HelpPanel::Signal, "exposureTimeSlider", 1, Anchor::RightEdge, 85, -10,
     "EXPOSURE-TIME [ms]:\nWith this slider, the exposure-time\nat the ccd-receiver can be set."},
    {HelpPanel::Signal, "powerModeSelector", 1, Anchor::RightEdge, 65, -10,
     "POWER-MODE:\nActivate/Deactivate dynamic power control\nof the LED-transmitter unit at the sensor."},
    {HelpPanel::Signal, "filterSelector", 1, Anchor::RightEdge, 20, -10,
     "SMOOTH-VIDEO-SIGNAL:\nActivate/Deactivate digital filtering of the\nvideo-signal.\nA moving average of "
     "2nd to 64th order \nis applied to the video-data."},
    {HelpPanel::Signal, "teachValueInput", 1, Anchor::RightEdge, 130, -10,
     "TEACH-VALUE:\nNumerical input for teach-position\npos[µm] = teach_val x slope[µm/pixel]"},
    {HelpPanel::Signal, "videoThresholdSlider", 1, Anchor::RightEdge, 35, -10,
     "V-THD:\nWith this slider, the video-threshold for\nthe calculation of the edges can be set.\nIt is "
     "displayed by the green horiz. line!"},
    {HelpPanel::Signal, "thresholdModeSelector", 1, Anchor::RightEdge, 20, -10,
     "VIDEO-THD-MODE:\nFIXED: Horizontal video-threshold is used. \nAUTO:  Video-threshold is calculated "
     "from\nthe actual intensity profile."},
    {HelpPanel::Signal, "saveThresholdButton", 1, Anchor::RightEdge, 140, -10,
     "REFRESH V-THD:\nThe actual video-threshold is stored\nto the EEPROM/RAM of the "
     "KORVA-sensor.\nATTENTION:LIGHT-MEASURING SECTION\nAT SENOSR MUST BE FREE !"},
    {HelpPanel::Signal, "teachButton", 1, Anchor::LeftEdge, 100, -10,
     "TEACH-BUTTON:\nStart teach procedure at KORVA-sensor.\nThe actual pixel-position == teach value"},
    {HelpPanel::Calibration, "ccdOperationModeSwitch", 1, Anchor::RightEdge, 65, -10,
     "CCD-OPERATION-MODE:\nWith this binary-switch the operation mode for\nthe ccd-cmos receiver is set."},
    {HelpPanel::Calibration, "acceptButton", 1, Anchor::RightEdge, 30, -10,
     "Accept:\nAccept actual pixel-value of \ncalibration object"},
    {HelpPanel::Calibration, "step1Check", 1, Anchor::RightEdge, 60, -10,
     "ACTIVATE WIDHT-CALIBRATION:\nStart calibration procedure for WIDTH\nmeasurement at the sensor.\nPlace "
     "reference object of known diameter\ninto the light-measureing-section."},
    {HelpPanel::Calibration, "exitButton", 1, Anchor::RightEdge, 30, -10,
     "EXIT-CALIBRATION:\nExit the calibration procedure!\nThe current values are not stored!\n"},
    {HelpPanel::Recorder, "transferModeSelector", 2, Anchor::WidthOnly, 30, 10,
     "RS-232-MODE:\nDrop-Down function element to preset the\nworking mode of the serial rs232 "
     "data-transfer.\nSTATIC: PC or PLC initiates rs232 data-transfer.\nEXT-IN0-L/H: Data-transfer triggered "
     "by L/H-edge.\nCONTINUOUS: Continuous data-transfer, refresh each main-loop cycle."},
    {HelpPanel::Main, "runButton", 1, Anchor::RightEdge, 10, -10,
     "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and KORVA sensor...\nA "
     "frame of 16 meas.-values is transferred!"},
    {HelpPanel::Main, "stopButton", 1, Anchor::RightEdge, 10, -10,
     "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and KORVA sensor."},
    {HelpPanel::Main, "videoButton", 1, Anchor::RightEdge, 10, -10,
     "VIDEO-BUTTON:\nTransfer video-signal (pixel information)\n= intensity profile at CCD-line, via\nserial "
     "communication interface to PC."},
    {HelpPanel::Main, "resetButton", 1, Anchor::RightEdge, 10, -10,
     "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the KORVA-hardware.\nNo software/hardware "
     "reset is done !"},
    {HelpPanel::Main, "zoomButton", 1, Anchor::RightEdge, 10, -10,
     "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function for y-axis of "
     "\nmeasurement-values. RUN-mode"},
    {HelpPanel::Main, "connectButton", 1, Anchor::RightEdge, 10, -55,
     "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings for the serial rs232 data-transfer"},
    {HelpPanel::Main, "sendButton", 1, Anchor::RightEdge, 20, -20,
     "SEND-BUTTON:\nSend parameter-frame to EEPROM- or\nRAM-memory of the KORVA-sensor!"},
    {HelpPanel::Main, "getButton", 1, Anchor::RightEdge, 20, -20,
     "GET-BUTTON:\nGet parameter-frame of KORVA sensor\nfrom EEPROM- or RAM-memory ..."},
    {HelpPanel::Main, "evalBeginInput", 1, Anchor::RightEdge, 10, -20,
     "E-BEG:\nSet evaluation begin at the KORVA sensor\nEvaluation starts with this pixel ..."},
    {HelpPanel::Main, "evalEndInput", 1, Anchor::LeftMinusWidth, -100, -20,
     "E-END:\nSet evaluation end at the KORVA sensor\nEvaluation ends with this pixel ..."},
    {HelpPanel::Main, "rollGraph", 2, Anchor::RollGraph, 80, 40,
     "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph is displayed in "
     "a\n'roll-mode', the latest value is rolling from\nthe left (index=100) to the right.\nThe baudrate of "
     "the serial rs232-interface\nlimits the update-rate of this graph."},
    {HelpPanel::Main, "videoGraph", 2, Anchor::RollGraph, 80, 40,
     "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
     "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of the\nserial "
     "RS232 interface, the graph is\nrefreshed slowly.\n"},
    {HelpPanel::Main, "spareGraph", 2, Anchor::RollGraph, 80, 40,
     "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
     "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of the\nserial "
     "RS232 interface, the graph is\nrefreshed slowly.\n"},
    {HelpPanel::Connection, "tryToConnectButton", 3, Anchor::LeftEdge, 15, -65,
     "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an echo! The data-frame "
     "is sent\nwith the preset baudrate and rs232 port."},
    {HelpPanel::Connection, "acceptButton", 3, Anchor::LeftEdge, 10, -65,
     "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window !\nStore actual settings for baudrate and "
     "rs232port port number."},
    {HelpPanel::Connection, "discardButton", 3, Anchor::LeftEdge, -200, -65,
     "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old settings for baudrate and rs232 port "
     "number."},
};

// Differs from the table's text for externalInputSelector only in the last line, so a change to
// the shared wording has to be made in both places.
const char* kTrigModeLowActive =
    "TRIGGER-MODE:\nSelect a trigger-mode at the KORVA-sensor.\nFor external-modes use <pin3/green>\nof "
    "8-pole. fem. connector.\nInput is LOW-active! GND at <pin3/green>.";

// Searches from the top and returns the first match, so a second row with the same panel and name
// would never be reached. The panel has to be compared too: acceptButton has one row for the
// calibration page and another for the connection dialog. The pointer leads into the constant
// table and stays valid while the program runs.
const HelpEntry* Find(HelpPanel panel, const std::string& control) {
    for (const HelpEntry& e : kHelp)
        if (panel == e.panel && control == e.control)
            return &e;
    return nullptr;
}

// The list is built on each call, so it follows the shell's current panel pointers. A panel that
// is not in it gives no value, which RequestHelp turns into false.
std::optional<HelpPanel> PanelOf(const Window& w, const QWidget* panel) {
    const std::pair<QWidget*, HelpPanel> panels[] = {
        {w.shell.mainPanel, HelpPanel::Main},         {w.shell.paraPanel1, HelpPanel::Evaluation},
        {w.shell.paraPanel2, HelpPanel::Signal},      {w.shell.calibPanel, HelpPanel::Calibration},
        {w.shell.recorderPanel, HelpPanel::Recorder}, {w.shell.connectPanel, HelpPanel::Connection}};
    // The null test keeps a null argument from matching a shell panel pointer that is null itself.
    for (const auto& [widget, named] : panels)
        if (panel && panel == widget)
            return named;
    return std::nullopt;
}

// Tells the panels whose own position must be added to a control's from the main panel and the
// connection dialog, where the control's rectangle is enough.
bool IsPage(const Window& w, const QWidget* panel) {
    return panel == w.shell.paraPanel1 || panel == w.shell.paraPanel2 || panel == w.shell.recorderPanel ||
           panel == w.shell.calibPanel;
}

} // namespace

// Tests and RequestHelp get the same wording here, since both the table and its one exception by
// model are behind this call.
std::string HelpTextFor(Window& w, HelpPanel panel, const std::string& control) {
    // This has to come before the table lookup, which would otherwise return the high-active text
    // for this model too. The table row is still needed, because RequestHelp takes the box and its
    // position from it.
    if (panel == HelpPanel::Signal && control == "externalInputSelector" &&
        w.sensor.profile().modelCode == 20020)
        return kTrigModeLowActive;
    const HelpEntry* e = Find(panel, control);
    return e ? e->text : std::string();
}

// All lookups come before the first change to a box, so a false result leaves each box and its
// owner as they were.
bool RequestHelp(Window& w, QWidget* panel, QWidget* control) {
    const std::optional<HelpPanel> named = PanelOf(w, panel);
    // A null control or an unknown panel skips the search, so objectName is never called through a
    // null pointer.
    const HelpEntry* e = control && named ? Find(*named, control->objectName().toStdString()) : nullptr;
    if (!e)
        return false;
    // These stay zero for controls on the main panel and in the connection dialog.
    int pl = 0, pt = 0;
    // Boxes 1 and 2 belong to the main panel, while a control on a page is measured within that
    // page, so the page's own corner has to be added.
    if (IsPage(w, panel)) {
        const tk::Rect page = tk::GetPanelRect(panel);
        pl = page.left;
        pt = page.top;
    }
    tk::Rect r = tk::GetCtrlRect(panel, control);
    // The other graphs' help opens over the roll graph as well, so its rectangle replaces that of
    // the graph clicked. The rows with this anchor are all on the main panel, so no page offset is
    // mixed in.
    if (e->anchor == Anchor::RollGraph)
        r = tk::GetCtrlRect(w.shell.mainPanel, MainForm(w).rollGraph);
    // For a page at left 500 and a control at left 40 with width 120, a RightEdge row with dx 20
    // gives 500 + 20 + 40 + 120 = 680.
    int left = pl + e->dx;
    switch (e->anchor) {
    case Anchor::RightEdge:
        left += r.left + r.width;
        break;
    case Anchor::LeftEdge:
    case Anchor::RollGraph:
        left += r.left;
        break;
    case Anchor::LeftMinusWidth:
        // For evalEndInput, with dx -100, a left edge of 700 and a width of 60 give 700 - 60 - 100
        // = 540, which is well to the left of the input.
        left += r.left - r.width;
        break;
    case Anchor::WidthOnly:
        // The control's left edge is left out on purpose of the anchor: a page at 500, a width of
        // 120 and dx 30 give 650 wherever the control sits on its page.
        left += r.width;
        break;
    }
    // The vertical position has one rule for all anchors: a page at top 100, a control at top 60
    // and dy -10 give 150.
    const int top = pt + r.top + e->dy;
    // ConnectionForm is evaluated only for a row of box 3, so help on the other panels does not
    // touch the dialog's form.
    QWidget* box = e->box == 1   ? MainForm(w).helpBox1
                   : e->box == 2 ? MainForm(w).helpBox2
                                 : static_cast<QWidget*>(ConnectionForm(w).helpBox);
    // A box that shows another control's help moves to this one and stays; only a second right click on
    // the same control hides it.
    const QWidget*& owner = w.shell.helpOwner[e->box - 1];
    // This must be worked out before the owner is overwritten, or a click on another control would
    // look like a second click on the same one and hide the box. A hidden box is shown whoever
    // owned it last, so a third click on one control brings its help back.
    const bool show = !tk::IsCtrlVisible(box) || owner != control;
    // The reference writes through to the shell's entry for this box. Each box has its own owner,
    // so boxes 1 and 2 can be open at the same time for different controls.
    owner = control;
    tk::SetCtrlPos(box, left, top);
    tk::SetCtrlVisible(box, show);
    // Asks HelpTextFor instead of using the row's text directly, so that the exception by model
    // applies here too.
    tk::SetCtrlString(box, HelpTextFor(w, e->panel, e->control));
    return true;
}

// The tool's user-interface toolkit beneath the panel classes: the panels' places among each other, their
// scaling, help requests and keyboard order; control values and looks; popups with a seam for tests; graphs,
// timer and event loop. Its parts, one file each: toolkit_registry.cpp (the panels, state reset),
// toolkit_input.cpp (help requests, keys, a window's rescaling, event loop), toolkit_values.cpp (control
// values and looks), toolkit_popups.cpp, toolkit_graph.cpp (graphs, drawing frames) and toolkit_scale.cpp
// (panels scaling with their window). A panel is its class's widget.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <qcoro/qcorotask.h>

class QCustomPlot;
class QObject;
class QLabel;
class QWidget;

namespace tk {

// Asked for the help text of `control` on `panel`: a right click or F1 on it, also while it is dimmed.
using HelpRequest = std::function<void(QWidget* panel, QWidget* control)>;

struct Rect {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
};

// ---- panels (toolkit_registry.cpp) ------------------------------------------------------------------------
// Makes `panel`, the widget of a panel class (its form a member), a page of the panel `parent`, or a window
// when `parent` is null. Its `controls` get right-click and F1 help (SetPanelHelp), Return and Enter on a
// button, and a place in the keyboard order; the class wires their actions itself. The widget stays its
// creator's: discarding the panel (or its parent) takes it out of the parent (a window is hidden) and leaves
// it alive. False when `parent` is not a panel. The functions below act on adopted panels only: any other
// widget, null included, is left alone and reads as empty.
bool AdoptPanel(QWidget* parent, QWidget* panel, const std::vector<QWidget*>& controls);
void DiscardPanel(QWidget* panel);
void DisplayPanel(QWidget* panel);
void HidePanel(QWidget* panel);
bool IsPanelVisible(QWidget* panel);
// A page's place and rectangle are in design units of its window; a window's are on the screen.
void SetPanelPos(QWidget* panel, int top, int left);
void SetPanelSize(QWidget* panel, int height, int width);
Rect GetPanelRect(QWidget* panel);
bool IsPanelMaximized(QWidget* panel);
void MaximizePanel(QWidget* panel);
void CenterPanel(QWidget* panel);
void SetActivePanel(QWidget* panel);
// Where a panel's controls send their help requests.
void SetPanelHelp(QWidget* panel, HelpRequest request);

// ---- what a panel holds, for keyboard access (toolkit_registry.cpp) ---------------------------------------
// The controls placed on a panel itself (not on its child panels), in the order the panel made them.
std::vector<QWidget*> GetPanelCtrls(QWidget* panel);
// The panels placed directly on a panel, in the order they were put there.
std::vector<QWidget*> GetChildPanels(QWidget* panel);
// The static texts of a panel, the labels that are not controls (a slider's value label excluded), each
// with its rectangle in the panel's pixels.
struct PanelText {
    Rect rect;
    std::string text;
};
std::vector<PanelText> GetPanelTexts(QWidget* panel);
// Creates a plain text label on a panel (pointSize is the character height in pixels); null when `panel` is
// not one.
QLabel* NewTextLabel(QWidget* panel, const std::string& text, int left, int top, int pointSize,
                     std::uint32_t textColor, std::uint32_t backgroundColor,
                     const std::string& fontFamily = {});

// ---- controls (toolkit_values.cpp) ------------------------------------------------------------------------
// Values and looks of a control's widget (a null widget reads as empty and takes nothing). A value set here
// raises no signal of the widget. A control's rectangle is in design units, relative to `panelWidget`.
int GetCtrlInt(QWidget* control);
std::uint16_t GetCtrlU16(QWidget* control);
double GetCtrlDouble(QWidget* control);
std::string GetCtrlString(QWidget* control);
void SetCtrlInt(QWidget* control, int value);
void SetCtrlDouble(QWidget* control, double value);
// Sets a control's number and returns the number it shows now: an input or slider stops it at its range, a
// list keeps its selection for a value none of its items has.
double SetCtrlNumber(QWidget* control, double value);
// Calls `edited` with the number the user gives a list, input, slider or check box, as they give it (a
// value set by the program raises nothing); `context` ends the connection when it goes.
void OnUserNumber(QWidget* control, QObject* context, std::function<void(double)> edited);
void SetCtrlString(QWidget* control, const std::string& text);
void SetCtrlDimmed(QWidget* control, bool dimmed);
bool IsCtrlDimmed(QWidget* control);
void SetCtrlVisible(QWidget* control, bool visible);
bool IsCtrlVisible(QWidget* control);
void SetCtrlPos(QWidget* control, int left, int top);
// The range of a numeric input or slider (other controls are left alone); a value outside is pulled in. The
// number the control shows then.
double SetCtrlRange(QWidget* control, double minimum, double maximum);
void SetCtrlPrecision(QWidget* control, int digits);
int GetCtrlPrecision(QWidget* control);
void SetCtrlTooltip(QWidget* control, const std::string& text);
std::string GetCtrlTooltip(QWidget* control);
void SetCtrlColor(QWidget* control, std::uint32_t rgb);     // background (lamps, labels, frames)
void SetCtrlTextColor(QWidget* control, std::uint32_t rgb); // text colour
std::uint32_t GetCtrlTextColor(QWidget* control);
void SetCtrlBold(QWidget* control, bool bold);
bool IsCtrlBold(QWidget* control);
std::uint32_t GetCtrlColor(QWidget* control);
// List controls: item labels and integer values.
std::string GetListLabel(QWidget* control, int index);
// The label of a selector's item with `value` (the item a value shows as); empty when none has it.
std::string GetListLabelOfValue(QWidget* w, int value);
int GetListValue(QWidget* control, int index);
void ReplaceListItem(QWidget* control, int index, const std::string& label, int value);
// Removes every item; an editable list keeps its typed text.
void ClearListCtrl(QWidget* control);
// Multi-line text boxes.
void ReplaceTextBoxLine(QWidget* control, int line, const std::string& text);
std::string GetTextBoxLine(QWidget* control, int line);
// Pictures: returns 0 on success, negative when the image cannot be loaded.
int DisplayImageFile(QWidget* control, const std::string& path);
// Turns a text entry into a combo box: the entry plus a drop-down part with a list of texts.
void MakeComboBox(QWidget* control, std::uint32_t listColor);
void SetComboDropDownVisible(QWidget* control, bool visible);
bool IsComboDropDownVisible(QWidget* control);
void SetComboItems(QWidget* control, const std::vector<std::string>& items);
void DiscardComboBox(QWidget* control);
bool IsComboBox(QWidget* control);
Rect GetCtrlRect(const QWidget* panelWidget, QWidget* control);

class UserActions;
// A help box: a left or right click on it hides it, as one of a window's user actions.
void HideOnClick(QWidget* box, UserActions& actions);

// ---- event loop and time (toolkit_input.cpp) --------------------------------------------------------------
int RunUserInterface();
void QuitUserInterface(int code);
// Seconds since an arbitrary origin, monotonic.
double Timer();
// The user actions of one window: how many have started while no other was handled. An operation that runs
// while events go on sees the count of the action it belongs to, a later action sees a higher one.
class UserActions {
  public:
    unsigned count() const { return count_; }

  private:
    friend class UserActionScope;
    int depth_ = 0; // actions being handled, nested ones included
    unsigned count_ = 0;
};
// Counts a user action while it is handled: a panel class's slot, a help request.
class UserActionScope {
  public:
    explicit UserActionScope(UserActions& actions) : actions_(actions) {
        if (actions_.depth_++ == 0)
            ++actions_.count_;
    }
    ~UserActionScope() { --actions_.depth_; }
    UserActionScope(const UserActionScope&) = delete;
    UserActionScope& operator=(const UserActionScope&) = delete;

  private:
    UserActions& actions_;
};
// A slot for a panel class: runs `action(argument)`, or `action(argument, the signal's arguments)` where the
// action takes them (a toggle's state), as one of the user actions of `argument.userActions`.
template <class Argument, class Action> auto CountedAction(Argument& argument, Action action) {
    return [&argument, action](auto... signalArguments) {
        const UserActionScope counted(argument.userActions);
        if constexpr (std::is_invocable_v<Action, Argument&, decltype(signalArguments)...>)
            action(argument, signalArguments...);
        else
            action(argument);
    };
}

// ---- popups (toolkit_popups.cpp) --------------------------------------------------------------------------
enum PopupKind { POPUP_MESSAGE, POPUP_CONFIRM, POPUP_FILE_SELECT, POPUP_COMPARE };
struct PopupRequest {
    PopupKind kind = POPUP_MESSAGE;
    std::string title;
    std::string text;      // message text; for file selection the default file name; a comparison as lines
    std::string directory; // file selection only
    std::string filter;    // file selection only
    bool save = false;     // file selection only
};
// A comparison of two parameter sets, one row per field that differs, as the window shows it before it
// writes.
struct CompareRow {
    std::string name;   // the field as the pages name it
    std::string first;  // its value on the first side (the sensor's), in the page's unit
    std::string second; // on the second side (what would be written)
};
struct CompareView {
    std::string heading;                 // what is compared with what, and any warning
    std::string firstTitle, secondTitle; // the value columns' titles
    std::string fieldTitle;              // the name column's title
    std::vector<CompareRow> rows;        // the fields that differ
    std::string footer;                  // what the rows leave out (the fields unchanged)
    std::string acceptText, rejectText;  // the buttons; without acceptText the dialog only closes
};
// The comparison as plain lines: heading, "name: first -> second" per row, footer (what a responder reads).
std::string CompareText(const CompareView& view);

// A responder answers popups instead of a modal dialog: 1/0 for a confirmation or a comparison; for a file
// selection it sets *path and returns 1 (chosen) or 0 (cancelled).
using PopupResponder = std::function<int(const PopupRequest& request, std::string* path)>;
// The popups of one window, each recorded. They open without an event loop of their own and are awaited,
// the window serving its events meanwhile (input to it waits for the answer, as the popup is modal): a
// message until its OK, a question and a file selection until answered.
class Popups {
  public:
    // Answers the popups instead of dialogs; an empty function returns to real dialogs.
    void setResponder(PopupResponder responder) { responder_ = std::move(responder); }
    const std::vector<PopupRequest>& shown() const { return shown_; }
    void clearShown() { shown_.clear(); }

    QCoro::Task<> message(std::string title, std::string text);
    // True for Yes.
    QCoro::Task<bool> confirm(std::string title, std::string text);
    // True when the user accepted (its accept button); false for reject, close, or a view without accept.
    // A dialog still open when `closer` emits `closingSignal` (a SIGNAL() text) closes unanswered.
    QCoro::Task<bool> compare(std::string title, CompareView view, const QObject* closer = nullptr,
                              const char* closingSignal = nullptr);
    // The file chosen, or none when the user cancelled.
    QCoro::Task<std::optional<std::string>> selectFile(std::string directory, std::string defaultName,
                                                       std::string filter, std::string title, bool save);

  private:
    PopupResponder responder_;
    std::vector<PopupRequest> shown_;
};

// ---- graphs and strip charts (toolkit_graph.cpp) ----------------------------------------------------------
// Each takes the graph's widget; a null graph takes nothing and reads as empty.
enum Axis { AXIS_X, AXIS_Y };
// Plots x-y data; returns a plot handle (above 0).
int PlotXY(QCustomPlot* graph, const double* x, const double* y, int count, std::uint32_t color,
           int lineWidth = 1);
int PlotXYU16(QCustomPlot* graph, const double* x, const std::uint16_t* y, int count, std::uint32_t color,
              int lineWidth = 1);
int PlotRectangle(QCustomPlot* graph, double x1, double y1, double x2, double y2, std::uint32_t frameColor,
                  std::uint32_t fillColor);
// The graph's backdrop: one filled rectangle drawn beneath every other plot and rectangle. A new one
// replaces the one before; DeleteGraphPlot(-1) removes it with the rest. It is listed first by
// GraphRectangles.
void PlotBackdropRectangle(QCustomPlot* graph, double x1, double y1, double x2, double y2,
                           std::uint32_t frameColor, std::uint32_t fillColor);
// Deletes one plot, or all plots and rectangles with handle -1; cursors stay.
void DeleteGraphPlot(QCustomPlot* graph, int plotHandle);
int GraphPlotCount(QCustomPlot* graph);
struct RectItem {
    double x1, y1, x2, y2;
    std::uint32_t frameColor, fillColor;
};
std::vector<RectItem> GraphRectangles(QCustomPlot* graph);
// The points, colour and line width of the plots on a graph, oldest first (for checks and tests).
struct PlotData {
    std::vector<double> x, y;
    std::uint32_t color = 0;
    int lineWidth = 0;
};
std::vector<PlotData> GraphPlots(QCustomPlot* graph);
void SetGraphCursor(QCustomPlot* graph, int cursor, double x, double y);
bool GetGraphCursor(QCustomPlot* graph, int cursor, double* x, double* y);
void SetAxisRange(QCustomPlot* graph, Axis axis, bool manual, double minimum, double maximum);
// Ticks (and their labels) every `step` units of the axis, for axes too short for the automatic ones.
void SetAxisTickStep(QCustomPlot* graph, Axis axis, double step);
void GetAxisRange(QCustomPlot* graph, Axis axis, double* minimum, double* maximum);
void SetStripTraces(QCustomPlot* graph, int traces);
int GetStripTraces(QCustomPlot* graph);
void SetTraceColor(QCustomPlot* graph, int trace, std::uint32_t rgb);
std::uint32_t GetTraceColor(QCustomPlot* graph, int trace);
void SetTraceVisible(QCustomPlot* graph, int trace, bool visible);
// Appends points to the traces, interleaved (value k of point s at values[traces * s + k]); `count` values in
// all. The chart keeps and shows the last `pointsPerScreen` points of each trace.
void PlotStripChart(QCustomPlot* graph, const double* values, int count);
// Points currently held by trace `trace` (for checks and tests).
std::vector<double> StripTraceData(QCustomPlot* graph, int trace);
void SetStripPointsPerScreen(QCustomPlot* graph, int points);
// Number of replots a window has drawn (for benchmarks).
long GraphReplotCount(QWidget* window);
// Drawing frames a window has run, their summed and longest time in seconds (for benchmarks).
struct FrameStats {
    long frames = 0;
    double seconds = 0.0;
    double longestSeconds = 0.0;
};
FrameStats GraphFrameStats(QWidget* window);

} // namespace tk

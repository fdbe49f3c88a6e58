// The tool's user-interface toolkit beneath the panel classes: panels by handle for paging, scaling, help and
// the keyboard order, control values and looks, popups with a seam for tests, graphs, timer and event loop.
// Its parts, one file each: toolkit_registry.cpp (panels, handles, state reset), toolkit_input.cpp (help
// requests, keys, a window's rescaling, event loop), toolkit_values.cpp (control values and looks),
// toolkit_popups.cpp, toolkit_graph.cpp (graphs, drawing frames) and toolkit_scale.cpp (panels scaling with
// their window). Debug builds stop at a panel handle or control id the toolkit does not know.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

class QCustomPlot;
class QWidget;

namespace tk {

// Asked for the help text of `control` on `panel`: a right click or F1 on it, also while it is dimmed.
using HelpRequest = std::function<void(int panel, QWidget* control)>;

struct Rect {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
};

// ---- help (toolkit_registry.cpp, called in toolkit_input.cpp)
// ---------------------------------------------- Where a panel's controls send their help requests.
void SetPanelHelp(int panel, HelpRequest request);

// ---- panels (toolkit_registry.cpp) ------------------------------------------------------------------------
// Makes a panel of a widget that a panel class built (its form a member): a page of `parentPanel`, or a
// window when it is 0. Controls whose form gives them a `ctrlId` are reached by that id; those and the
// class's `controls` get right-click and F1 help (SetPanelHelp), Return and Enter on a button, and a place in
// the keyboard order, and the class wires their actions itself. The
// widget stays its creator's: discarding the panel (or its parent) takes it out of the parent (a window is
// hidden) and leaves it alive. Returns its handle, or -1 when the parent is unknown or `resourceNumber` is
// made to fail.
int AdoptPanel(int parentPanel, QWidget* panelWidget, int resourceNumber,
               const std::vector<QWidget*>& controls);
void DiscardPanel(int panel);
void DisplayPanel(int panel);
void HidePanel(int panel);
bool IsPanelVisible(int panel);
void SetPanelPos(int panel, int top, int left);
void SetPanelSize(int panel, int height, int width);
Rect GetPanelRect(int panel);
bool IsPanelMaximized(int panel);
void MaximizePanel(int panel);
void CenterPanel(int panel);
void SetActivePanel(int panel);
void SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel);
// Test hook: make the next loads of `resourceNumber` fail (0 clears it).
void SetPanelLoadFailure(int resourceNumber);
// The widgets behind a panel handle and a control id (null when the panel is gone).
QWidget* PanelWidget(int panel);
QWidget* CtrlWidget(int panel, int control);

// ---- what a panel holds, for keyboard access (toolkit_registry.cpp) ---------------------------------------
// The controls placed on a panel itself (not on its child panels), in the order the panel made them.
std::vector<int> GetPanelCtrls(int panel);
// The panels placed directly on a panel, in the order they were put there.
std::vector<int> GetChildPanels(int panel);
// The static texts of a panel, the labels that are not controls (a slider's value label excluded), each
// with its rectangle in the panel's pixels.
struct PanelText {
    Rect rect;
    std::string text;
};
std::vector<PanelText> GetPanelTexts(int panel);

// ---- controls (toolkit_values.cpp; NewTextLabel in toolkit_registry.cpp) ----------------------------------
int GetCtrlInt(int panel, int control);
std::uint16_t GetCtrlU16(int panel, int control);
double GetCtrlDouble(int panel, int control);
std::string GetCtrlString(int panel, int control);
void SetCtrlInt(int panel, int control, int value);
void SetCtrlDouble(int panel, int control, double value);
void SetCtrlString(int panel, int control, const std::string& text);
void SetCtrlDimmed(int panel, int control, bool dimmed);
bool IsCtrlDimmed(int panel, int control);
void SetCtrlVisible(int panel, int control, bool visible);
bool IsCtrlVisible(int panel, int control);
void SetCtrlPos(int panel, int control, int left, int top);
Rect GetCtrlRect(int panel, int control);
// The range of a numeric input or slider (other controls are left alone); a value outside is pulled in
// without raising an event.
void SetCtrlRange(int panel, int control, double minimum, double maximum);
void SetCtrlPrecision(int panel, int control, int digits);
int GetCtrlPrecision(int panel, int control);
void SetCtrlTooltip(int panel, int control, const std::string& text);
std::string GetCtrlTooltip(int panel, int control);
void SetCtrlColor(int panel, int control, std::uint32_t rgb);     // background (lamps, labels, frames)
void SetCtrlTextColor(int panel, int control, std::uint32_t rgb); // text colour
std::uint32_t GetCtrlTextColor(int panel, int control);
void SetCtrlBold(int panel, int control, bool bold);
bool IsCtrlBold(int panel, int control);
std::uint32_t GetCtrlColor(int panel, int control);
// List controls: item labels and integer values.
int GetListCount(int panel, int control);
std::string GetListLabel(int panel, int control, int index);
int GetListValue(int panel, int control, int index);
void ReplaceListItem(int panel, int control, int index, const std::string& label, int value);
// Removes every item; an editable list keeps its typed text.
void ClearListCtrl(int panel, int control);
// Multi-line text boxes.
void ReplaceTextBoxLine(int panel, int control, int line, const std::string& text);
std::string GetTextBoxLine(int panel, int control, int line);
// Pictures: returns 0 on success, negative when the image cannot be loaded.
int DisplayImageFile(int panel, int control, const std::string& path);
// Creates a plain text label (pointSize is the character height in pixels); returns its new control id.
int NewTextLabel(int panel, const std::string& text, int left, int top, int pointSize,
                 std::uint32_t textColor, std::uint32_t backgroundColor, const std::string& fontFamily = {});
// Turns a text entry into a combo box: the entry plus a drop-down part with a list of texts.
void MakeComboBox(int panel, int control, std::uint32_t listColor);
void SetComboDropDownVisible(int panel, int control, bool visible);
bool IsComboDropDownVisible(int panel, int control);
void SetComboItems(int panel, int control, const std::vector<std::string>& items);
void DiscardComboBox(int panel, int control);
bool IsComboBox(int panel, int control);

// The same on a control's widget, for the panels that hold their controls as typed members (a null widget
// reads as empty and takes nothing). A control's rectangle is in design units, relative to `panelWidget`.
int GetCtrlInt(QWidget* control);
std::uint16_t GetCtrlU16(QWidget* control);
double GetCtrlDouble(QWidget* control);
std::string GetCtrlString(QWidget* control);
void SetCtrlInt(QWidget* control, int value);
void SetCtrlDouble(QWidget* control, double value);
void SetCtrlString(QWidget* control, const std::string& text);
void SetCtrlDimmed(QWidget* control, bool dimmed);
bool IsCtrlDimmed(QWidget* control);
void SetCtrlVisible(QWidget* control, bool visible);
bool IsCtrlVisible(QWidget* control);
void SetCtrlPos(QWidget* control, int left, int top);
void SetCtrlRange(QWidget* control, double minimum, double maximum);
void SetCtrlPrecision(QWidget* control, int digits);
int GetCtrlPrecision(QWidget* control);
void SetCtrlTooltip(QWidget* control, const std::string& text);
std::string GetCtrlTooltip(QWidget* control);
void SetCtrlColor(QWidget* control, std::uint32_t rgb);
void SetCtrlTextColor(QWidget* control, std::uint32_t rgb);
std::uint32_t GetCtrlTextColor(QWidget* control);
void SetCtrlBold(QWidget* control, bool bold);
bool IsCtrlBold(QWidget* control);
std::uint32_t GetCtrlColor(QWidget* control);
int GetListCount(QWidget* control);
std::string GetListLabel(QWidget* control, int index);
int GetListValue(QWidget* control, int index);
void ReplaceListItem(QWidget* control, int index, const std::string& label, int value);
void ClearListCtrl(QWidget* control);
void ReplaceTextBoxLine(QWidget* control, int line, const std::string& text);
std::string GetTextBoxLine(QWidget* control, int line);
int DisplayImageFile(QWidget* control, const std::string& path);
void MakeComboBox(QWidget* control, std::uint32_t listColor);
void SetComboDropDownVisible(QWidget* control, bool visible);
bool IsComboDropDownVisible(QWidget* control);
void SetComboItems(QWidget* control, const std::vector<std::string>& items);
void DiscardComboBox(QWidget* control);
bool IsComboBox(QWidget* control);
Rect GetCtrlRect(const QWidget* panelWidget, QWidget* control);

// A help box: a left or right click on it hides it, as one counted user action.
void HideOnClick(QWidget* box);

// ---- event loop and time (toolkit_input.cpp) --------------------------------------------------------------
int RunUserInterface();
void QuitUserInterface(int code);
// Seconds since an arbitrary origin, monotonic.
double Timer();
// How many user actions have started while no other ran: an operation that runs while events go on sees
// the count of the action it belongs to, a later action sees a higher one.
unsigned UserActionCount();
// Counts a user action: a panel class's slot, a help request.
class UserActionScope {
  public:
    UserActionScope();
    ~UserActionScope();
    UserActionScope(const UserActionScope&) = delete;
    UserActionScope& operator=(const UserActionScope&) = delete;
};
// A slot for a panel class: runs `action(argument)` as one counted user action.
template <class Argument, class Action> auto CountedAction(Argument& argument, Action action) {
    return [&argument, action] {
        const UserActionScope counted;
        action(argument);
    };
}

// ---- popups (toolkit_popups.cpp) --------------------------------------------------------------------------
enum PopupKind { POPUP_MESSAGE, POPUP_CONFIRM, POPUP_FILE_SELECT };
struct PopupRequest {
    PopupKind kind = POPUP_MESSAGE;
    std::string title;
    std::string text;      // message text; for file selection the default file name
    std::string directory; // file selection only
    std::string filter;    // file selection only
    bool save = false;     // file selection only
};
// A responder answers popups instead of a modal dialog: 1/0 for a confirmation; for a file selection it sets
// *path and returns 1 (chosen) or 0 (cancelled). Pass an empty function to return to real dialogs.
using PopupResponder = std::function<int(const PopupRequest& request, std::string* path)>;
void SetPopupResponder(PopupResponder responder);
const std::vector<PopupRequest>& PopupsShown();
void ClearPopupsShown();
// The popups open without an event loop of their own: a message is shown and the caller goes on; a question
// and a file selection are awaited, the window serving its events meanwhile (input to it waits for the
// answer, as the popup is modal).
void MessagePopup(const std::string& title, const std::string& text);
// True for Yes.
QCoro::Task<bool> ConfirmPopup(std::string title, std::string text);
// The file chosen, or none when the user cancelled.
QCoro::Task<std::optional<std::string>> FileSelectPopup(std::string directory, std::string defaultName,
                                                        std::string filter, std::string title, bool save);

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
void ClearStripChart(QCustomPlot* graph);
// Number of replots actually drawn since start (for benchmarks).
long GraphReplotCount();
// Drawing frames run since start, their summed and longest time in seconds (for benchmarks).
struct FrameStats {
    long frames = 0;
    double seconds = 0.0;
    double longestSeconds = 0.0;
};
FrameStats GraphFrameStats();

// ---- drawing frames (toolkit_graph.cpp) -------------------------------------------------------------------
// Graph replots and window repaints are drawn together in frames, at most about 60 a second, in the event
// pass after the change that asked for them (toolkit_graph.cpp). Top-level panels are registered by
// AdoptPanel and DiscardPanel.
void DrawInFrames(QWidget* window);
void StopDrawingInFrames(QWidget* window);

// Discards every panel still loaded and forgets popups and graph records: the adapter as it was
// before the first panel was loaded.
void ResetToolkitState();
// The graph part of that: pending replots and the windows drawn in frames.
void ResetGraphState();

} // namespace tk

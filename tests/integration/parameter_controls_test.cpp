// Parameter controls driven as a user drives them: bounds on entry, dependent dimming, the memory target,
// SEND and GET with the sensor's RAM and EEPROM and with parameter files.
#include "support/tool_fixture.h"

#include "core/ini.h"
#include "core/parameter_file.h"
#include "core/parameter_limits.h"
#include "core/parameter_names.h"
#include "gui/display/measurement_graphs.h"
#include "gui/params/parameter_compare.h"
#include "gui/params/parameter_display.h"
#include "gui/params/parameter_transfer.h"
#include "gui/shell/control_refresh.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/version.h"
#include "gui/window/window_operations.h"
#include "support/reference_link/link_state.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

class ParameterControls : public ToolFixture {
  protected:
    // Types a value into a numeric input and finishes the entry with Enter, as a user does.
    static void Type(QWidget* control, int value) {
        auto* spin = qobject_cast<QAbstractSpinBox*>(control);
        ASSERT_NE(spin, nullptr);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Return);
    }
    static void Click(QWidget* control) { ClickAndWait(control); }
    static void Send() { Click(MainForm().sendButton); }
    // The EEPROM writes the simulator received since its mark.
    std::vector<SimProcess::Bytes> Writes() const {
        std::vector<SimProcess::Bytes> out;
        for (const auto& f : sim_->receivedFrames())
            if (f[3] == frame::CMD_WRITE_EEPROM)
                out.push_back(f);
        return out;
    }
    static void Get() { Click(MainForm().getButton); }
    std::string FilePath(const char* name) const { return ProgramDir() + "/" + name; }
    // Both parameter frames of the ParameterSet as the sensor would receive them.
    static std::array<std::uint16_t, 32> BothFrames() {
        std::array<std::uint16_t, 32> words{};
        params::PackFrame(W().sensor.params(), 0, words.data());
        params::PackFrame(W().sensor.params(), 1, words.data() + 16);
        return words;
    }
};

// One entry and its expected correction. The bounds depend on the teach value as well as on the
// sensor's pixel range, so the teach value is part of the case.
struct BoundCase {
    const char* name;
    const char* input; // object name of the input in the main window
    int teach;
    int typed;
    // What the input displays after Enter: the typed value if it was in range, otherwise the
    // corrected one.
    int shown;
};
// GoogleTest finds this by its name and prints the case's name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

class InputBound : public ParameterControls, public testing::WithParamInterface<BoundCase> {};

TEST_P(InputBound, CorrectsWhatIsTyped) {
    const BoundCase& c = GetParam();
    StartTool({}, false);
    EditProfile([&](ProfileState& p) { p.maxPixel = 1024; });
    EditProfile([&](ProfileState& p) { p.evalWindowMin = 1; });
    EditProfile([&](ProfileState& p) { p.evalWindowMax = 1024; });
    EditParameters(
        [&](params::ParameterSet& s) { s.para0.teachValue = static_cast<std::uint16_t>(c.teach); });
    QWidget* main = W().shell.mainPanel;
    auto* input = main->findChild<QWidget*>(c.input);
    ASSERT_NE(input, nullptr);
    for (QWidget* page = input; page != main; page = page->parentWidget())
        page->show(); // its page, if it lies on one
    Type(input, c.typed);
    EXPECT_EQ(tk::GetCtrlInt(input), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputBound,
    testing::Values(BoundCase{"upper50At1000", "upperToleranceInput", 1000, 50, 23},
                    BoundCase{"upper24At1000", "upperToleranceInput", 1000, 24, 24},
                    BoundCase{"upperWithTeachAtMaxPixel", "upperToleranceInput", 1024, 5, 1},
                    BoundCase{"lower600At512", "lowerToleranceInput", 512, 600, 511},
                    BoundCase{"lower512At512", "lowerToleranceInput", 512, 512, 512},
                    BoundCase{"lowerWithTeachZero", "lowerToleranceInput", 0, 5, 1},
                    BoundCase{"teachZero", "teachValueInput", 512, 0, 1},
                    BoundCase{"teachAboveMaxPixel", "teachValueInput", 512, 1029, 1023},
                    BoundCase{"teachAtMaxPixel", "teachValueInput", 512, 1024, 1024},
                    BoundCase{"beginZero", "evalBeginInput", 512, 0, 1},
                    BoundCase{"begin2000", "evalBeginInput", 512, 2000, 1023},
                    BoundCase{"end2000", "evalEndInput", 512, 2000, 1024},
                    BoundCase{"endZero", "evalEndInput", 512, 0, 2}),
    [](const testing::TestParamInfo<BoundCase>& tested) { return std::string(tested.param.name); });

TEST_F(ParameterControls, EvaluationWindowEditsMoveTheCursorAndWriteOnlyCorrections) {
    StartTool({}, false);
    EditProfile([&](ProfileState& p) { p.evalWindowMax = 1024; });
    Type(MainForm().evalEndInput, 1000);
    double x = 0, y = 0;
    ASSERT_TRUE(tk::GetGraphCursor(MainForm().evaluationGraph, 3, &x, &y));
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 1.0);
    EXPECT_EQ(W().sensor.params().para0.evalEnd, 1024) << "a value in range waits for the next collection";
    Type(MainForm().evalBeginInput, 0);
    EXPECT_EQ(W().sensor.params().para0.evalBegin, 1);
    ASSERT_TRUE(tk::GetGraphCursor(MainForm().evaluationGraph, 2, &x, &y));
    EXPECT_EQ(x, 1);
}

TEST_F(ParameterControls, UpperToleranceShowsItsLengthInMillimetres) {
    StartTool({}, false);
    EditParameters([&](params::ParameterSet& s) { s.para1.umSlope = 10240; });
    tk::SetCtrlInt(EvaluationForm().upperToleranceInput, 50);
    Type(EvaluationForm().upperToleranceInput, 100);
    EXPECT_DOUBLE_EQ(tk::GetCtrlDouble(MainForm().upperToleranceMmDisplay), 1.0);
}

// In width mode the tolerance length displays show the width slope's millimetres, and the same numbers
// whichever path wrote them last: showing the set, the start-up refresh, a measurement, the inputs.
TEST_F(ParameterControls, ToleranceLengthsAreTheSameWhicheverPathWritesThem) {
    StartTool({}, false);
    EditProfile([&](ProfileState& p) { p.firmwareVersion = 318; });
    EditParameters([](params::ParameterSet& set) {
        set.para0.evalMode = 2;
        set.para0.hardwareMode = 0;
        set.para0.upperTolerance = 100;
        set.para0.lowerTolerance = 50;
        set.para1.toleranceMode = 0;
        set.para1.umSlope = 1024;
        set.para1.umSlopeWidth = 3072; // 3 um per pixel
    });
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"ApplyParameterSet", [] { ApplyParameterSet(W()); }},
        {"RefreshDependentControls", [] { RefreshDependentControls(W()); }},
        {"ShowMeasurement", [] { ShowMeasurement(W()); }},
        {"tolerance inputs",
         [] {
             // The inputs react to a change of their value.
             tk::SetCtrlInt(EvaluationForm().upperToleranceInput, 1);
             tk::SetCtrlInt(EvaluationForm().lowerToleranceInput, 1);
             Type(EvaluationForm().upperToleranceInput, 100);
             Type(EvaluationForm().lowerToleranceInput, 50);
         }},
    };
    for (const auto& [name, write] : paths) {
        tk::SetCtrlDouble(MainForm().upperToleranceMmDisplay, -1.0);
        tk::SetCtrlDouble(MainForm().lowerToleranceMmDisplay, -1.0);
        write();
        EXPECT_DOUBLE_EQ(tk::GetCtrlDouble(MainForm().upperToleranceMmDisplay), 0.3) << name;
        EXPECT_DOUBLE_EQ(tk::GetCtrlDouble(MainForm().lowerToleranceMmDisplay), 0.15) << name;
    }
}

TEST_F(ParameterControls, SelectorsDimAndShowTheirDependents) {
    StartTool({}, false);
    QWidget* const p2 = W().shell.paraPanel2;
    tk::DisplayPanel(p2);
    Choose(SignalForm().hardwareModeSelector, 3);
    EXPECT_TRUE(tk::IsCtrlDimmed(EvaluationForm().upperToleranceInput));
    EditParameters([&](params::ParameterSet& s) { s.para0.upperTolerance = 77; });
    Choose(EvaluationForm().toleranceModeSelector, 0);
    EXPECT_FALSE(tk::IsCtrlDimmed(EvaluationForm().lowerToleranceInput));
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().upperToleranceInput), 77) << "refilled from the parameter set";
    Choose(EvaluationForm().toleranceModeSelector, 5);
    EXPECT_TRUE(tk::IsCtrlDimmed(EvaluationForm().upperToleranceInput));

    EditProfile([&](ProfileState& p) { p.firmwareVersion = 313; });
    Choose(SignalForm().powerModeSelector, 1);
    EXPECT_FALSE(tk::IsCtrlDimmed(SignalForm().powerSlider));
    EditProfile([&](ProfileState& p) { p.firmwareVersion = 314; });
    Choose(SignalForm().powerModeSelector, 1);
    EXPECT_TRUE(tk::IsCtrlDimmed(SignalForm().powerSlider));

    tk::SetCtrlDimmed(EvaluationForm().internalTriggerSelector, false);
    Choose(EvaluationForm().internalTriggerSelector, 0);
    EXPECT_TRUE(tk::IsCtrlDimmed(EvaluationForm().triggerPixelInput));
    Choose(EvaluationForm().internalTriggerSelector, 1);
    EXPECT_FALSE(tk::IsCtrlDimmed(EvaluationForm().triggerPixelInput));
    EXPECT_FALSE(tk::IsCtrlDimmed(MainForm().triggerPixelsDisplay));

    Choose(EvaluationForm().analogOutModeSelector, 2);
    EXPECT_TRUE(tk::IsCtrlVisible(MainForm().resetButton));
    Choose(EvaluationForm().analogOutModeSelector, 0);
    EXPECT_FALSE(tk::IsCtrlVisible(MainForm().analogOutDisplay));
}

// The choice exists twice, as memoryTarget and as the state of the buttons, and both must agree
// after each click. A plain toggle would let a second click leave no button set and SEND and GET
// without a target.
TEST_F(ParameterControls, RadioButtonsActAsOneChoiceAndASecondClickKeepsTheChoice) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    EXPECT_EQ(W().params.memoryTarget, MEMORY_FILE);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().ramButton), 0);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().fileButton), 1);
    Click(MainForm().fileButton); // a second click does not switch FILE off
    EXPECT_EQ(W().params.memoryTarget, MEMORY_FILE);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().ramButton), 0);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().fileButton), 1);
    Click(MainForm().eepromButton);
    EXPECT_EQ(W().params.memoryTarget, MEMORY_EEPROM);
    Click(MainForm().ramButton);
    EXPECT_EQ(W().params.memoryTarget, MEMORY_RAM);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().eepromButton), 0);
    Click(MainForm().ramButton); // RAM cannot be switched off
    EXPECT_EQ(tk::GetCtrlInt(MainForm().ramButton), 1);
}

TEST_F(ParameterControls, SaveToANewFileSaysSoAndWritesTheFormat) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    chosenFile_ = FilePath("new.ini");
    Send();
    EXPECT_EQ(Status(), "Parameter saved to file!");
    const std::string text = ReadAll(chosenFile_);
    EXPECT_EQ(text.rfind("[PARA0]\r\nPower = 500\r\nPower-Mode = 0\r\n", 0), 0u) << text.substr(0, 60);
    const auto& popups = W().popups.shown();
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(popups.back().kind, tk::POPUP_FILE_SELECT);
    EXPECT_EQ(popups.back().title, "KORVA-QZ-Series Parameter File");
    EXPECT_EQ(popups.back().text, "KORVA-PARA.ini");
    EXPECT_EQ(popups.back().filter, "*.ini");
    EXPECT_EQ(popups.back().directory, ProgramDir());
    EXPECT_TRUE(popups.back().save);
}

TEST_F(ParameterControls, SaveAddsTheExtensionOnlyWhenNoneWasTyped) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    // A name without an extension gets .ini, a typed .ini is not doubled, and a foreign extension
    // such as .par is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"typed", "typed.ini"}, {"typed.ini", "typed.ini"}, {"other.par", "other.par"}};
    for (auto [typed, written] : cases) {
        chosenFile_ = FilePath(typed);
        Send();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(FilePath(written)))) << typed;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FilePath("typed"))));
    // The overwrite question looks at the file that would be written.
    popupAnswer_ = 0;
    // No file has the bare name, so a check of the name as typed would ask nothing and go on to
    // save. The refusal in the status proves that typed.ini was the name looked up.
    chosenFile_ = FilePath("typed");
    Send();
    EXPECT_EQ(Status(), "Parameter not saved to file!");
}

TEST_F(ParameterControls, GetFromAFileWithoutParametersChangesNothing) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    const std::pair<const char*, std::string> cases[] = {
        {"nul.ini", std::string(256, '\0')},
        {"cut.ini", "[PAR"},
        {"foreign.ini", "[CONNECTION]\r\nCOM Port = 3\r\n"},
    };
    for (const auto& [name, text] : cases) {
        chosenFile_ = FilePath(name);
        std::ofstream(chosenFile_, std::ios::binary) << text;
        Enter(SignalForm().powerSlider, 321);
        const auto before = BothFrames();
        Get();
        EXPECT_EQ(Status(), "Parameter not read from file!") << name;
        EXPECT_EQ(BothFrames(), before) << name;
        EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerSlider), 321) << name;
    }
}

TEST_F(ParameterControls, SaveOverAnExistingFileAnsweredNoLeavesItUntouched) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    chosenFile_ = FilePath("old.ini");
    std::ofstream(chosenFile_) << "keep me";
    popupAnswer_ = 0;
    Send();
    EXPECT_EQ(Status(), "Parameter not saved to file!");
    EXPECT_EQ(ReadAll(chosenFile_), "keep me");
    const auto& confirm = W().popups.shown().back();
    EXPECT_EQ(confirm.kind, tk::POPUP_CONFIRM);
    EXPECT_EQ(confirm.title, "ATTENTION!");
    EXPECT_EQ(confirm.text, "Parameter-File already exists - overwrite ?");
    popupAnswer_ = 1;
    Send();
    EXPECT_EQ(Status(), "Parameter saved to file!");
    EXPECT_NE(ReadAll(chosenFile_), "keep me");
}

TEST_F(ParameterControls, SaveFailuresAreReported) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    ShowStatusLine(W(), "before");
    // chosenFile_ is still empty here, which the fixture's answer treats as a cancelled dialog.
    Send(); // cancelled: nothing to report
    EXPECT_EQ(Status(), "before");
    // The directory does not exist, so opening the file for writing fails after a name was chosen,
    // which is reported unlike a cancel.
    chosenFile_ = FilePath("no-such-dir/p.ini");
    Send();
    EXPECT_EQ(Status(), "Parameter saving to file failed!");
}

TEST_F(ParameterControls, LoadingAFileValidatesAndShowsIt) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    chosenFile_ = FilePath("in.ini");
    std::ofstream(chosenFile_, std::ios::binary) << "[PARA1]\r\nVideo-Thd-Fix = 55\r\n\r\n[PARA0]\r\n power "
                                                    "= 700\r\nEval-End = 0\r\nAverage = 300\r\n";
    Get();
    EXPECT_EQ(Status().rfind("Parameter file read in part: ", 0), 0u) << Status();
    EXPECT_EQ(W().sensor.params().para0.power, 700);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerSlider), 700);
    EXPECT_EQ(tk::GetCtrlInt(MainForm().evalEndInput), 256);
    EXPECT_EQ(W().sensor.params().para0.average, 256);
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().averageSelector), 256);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().videoThresholdSlider), 55);
    EXPECT_EQ(W().sensor.params().para0.teachValue, 512) << "a missing key leaves its field";
    const auto& popups = W().popups.shown();
    const auto dialog = std::find_if(popups.begin(), popups.end(), [](const tk::PopupRequest& p) {
        return p.kind == tk::POPUP_FILE_SELECT;
    });
    ASSERT_NE(dialog, popups.end());
    EXPECT_EQ(dialog->title, "KORVA-QZ-Series-Parameter-File");
    EXPECT_FALSE(dialog->save);
}

// A file read in part says on the StatusLine what it did not take; when the StatusLine cannot name every key,
// a popup lists them. A value that is no number of its field's kind is not taken.
TEST_F(ParameterControls, AFileReadInPartSaysWhatItDidNotTake) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits; // line of the defaults' file -> replacement
        std::string status;
        std::string list; // the popup's text, "" for no popup
    };
    const Case cases[] = {
        {"complete", {}, "Parameter read from file!", ""},
        {"one key missing",
         {{"Teach-Value = 512", ""}},
         "Parameter file read in part: 1 key missing (Teach-Value)",
         ""},
        {"negative tolerance",
         {{"Upper-Tolerance = 100", "Upper-Tolerance = -5"}},
         "Parameter file read in part: 1 value not taken (Upper-Tolerance)",
         ""},
        {"tolerance above MaxPixel",
         {{"Upper-Tolerance = 100", "Upper-Tolerance = 5000"}},
         "Parameter file read in part: 1 value out of range (Upper-Tolerance)",
         ""},
        {"three keys missing",
         {{"Eval-Begin = 1", ""}, {"Eval-End = 1024", ""}, {"Teach-Value = 512", ""}},
         "Parameter file read in part: 3 keys missing (Eval-Begin, Eval-End, ...)",
         "Keys missing (their fields keep their values):\n  [PARA0] Eval-Begin\n  [PARA0] Eval-End\n"
         "  [PARA0] Teach-Value\n"},
        {"one of each",
         {{"Teach-Value = 512", ""},
          {"Upper-Tolerance = 100", "Upper-Tolerance = -5"},
          {"Power = 500", "Power = 1001"}},
         "Parameter file read in part: 1 missing, 1 not taken, 1 out of range",
         "Keys missing (their fields keep their values):\n  [PARA0] Teach-Value\n"
         "Values not taken, not a whole number in the field's range (their fields keep their values):\n"
         "  [PARA0] Upper-Tolerance = -5\n"
         "Values out of range (changed as shown):\n  [PARA0] Power = 1001 -> 500\n"},
    };
    StartTool({}, false);
    EditProfile([&](ProfileState& p) { p.maxPixel = 1024; });
    Click(MainForm().fileButton);
    chosenFile_ = FilePath("part.ini");
    const std::string defaults = params::ParameterDocument(params::ParameterSet{}).Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = defaults;
        for (const auto& [line, by] : c.edits) {
            const auto at = text.find(line + "\r\n");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, line.size() + 2, by.empty() ? "" : by + "\r\n");
        }
        std::ofstream(chosenFile_, std::ios::binary) << text;
        EditParameters([&](params::ParameterSet& s) { s.para0.upperTolerance = 200; });
        EditParameters([&](params::ParameterSet& s) { s.para0.teachValue = 600; });
        W().popups.clearShown();
        Get();
        EXPECT_EQ(Status(), c.status);
        EXPECT_LE(Status().size(), kStatusTextSize);
        const auto& popups = W().popups.shown();
        const bool listed = !popups.empty() && popups.back().kind == tk::POPUP_MESSAGE;
        EXPECT_EQ(listed, !c.list.empty());
        if (listed) {
            EXPECT_EQ(popups.back().title, "Parameter file read in part");
            EXPECT_EQ(popups.back().text, c.list);
        }
    }
    EXPECT_EQ(W().sensor.params().para0.upperTolerance, 200) << "-5 was not taken: the field kept its value";
    EXPECT_EQ(tk::GetCtrlInt(EvaluationForm().upperToleranceInput), 200);
    EXPECT_EQ(W().sensor.params().para0.teachValue, 600) << "a missing key leaves its field";
}

TEST_F(ParameterControls, AFileWrittenByTheToolReadsBack) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    chosenFile_ = FilePath("round.ini");
    EditParameters([&](params::ParameterSet& s) { s.para1.umSlope = 3000000000u; });
    Enter(CalibrationForm().slopeInput, 2.5);
    Enter(SignalForm().teachValueInput, 600);
    Send();
    EditParameters([&](params::ParameterSet& s) { s.para0.teachValue = 1; });
    Get();
    EXPECT_EQ(W().sensor.params().para0.teachValue, 600);
    EXPECT_EQ(W().sensor.params().para1.umSlope, 2560u);
}

// A file saved from the pages names them as its source, with the sensor identified and the program; without
// a sensor it names none.
TEST_F(ParameterControls, FileSavedFromThePagesNamesItsSource) {
    for (const bool withSensor : {true, false}) {
        SCOPED_TRACE(withSensor);
        StartTool({}, withSensor);
        Click(MainForm().fileButton);
        chosenFile_ = FilePath(withSensor ? "sensor.ini" : "none.ini");
        Send();
        ASSERT_EQ(Status(), "Parameter saved to file!");
        const auto source = params::LoadParameterFileSource(chosenFile_);
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(source->memory, "pages");
        EXPECT_EQ(source->program, "KORVA-QZ-Vador " KORVA_VERSION);
        ASSERT_TRUE(source->written.has_value());
        EXPECT_EQ(source->written->size(), 20u) << *source->written;
        EXPECT_EQ(source->written->back(), 'Z');
        if (withSensor) {
            EXPECT_EQ(source->model, "KORVA-QZ-B4-PUL2");
            EXPECT_EQ(source->firmware, "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
        } else {
            EXPECT_EQ(source->model, std::nullopt);
            EXPECT_EQ(source->firmware, std::nullopt);
        }
    }
}

TEST_F(ParameterControls, UnreadableFileIsReportedAndChangesNothing) {
    StartTool({}, false);
    Click(MainForm().fileButton);
    chosenFile_ = FilePath("missing.ini");
    EditParameters([&](params::ParameterSet& s) { s.para0.power = 321; });
    Get();
    EXPECT_EQ(Status(), "Parameter not read from file!");
    EXPECT_EQ(W().sensor.params().para0.power, 321);
    chosenFile_.clear();
    Get();
    EXPECT_EQ(Status(), "Parameter not read from file!");
}

// The real file dialog, not the test's answers: it opens without an event loop of its own, the window goes on
// serving events, and the GET that asked hears the answer when the dialog closes (its finished signal
// arrives queued, so the dialog must not be deleted on closing before that).
TEST_F(ParameterControls, FileDialogIsAwaitedWhileTheWindowServesEvents) {
    StartTool({}, false);
    W().popups.setResponder({});
    Click(MainForm().fileButton);
    ShowStatusLine(W(), "before");
    QTest::mouseClick(MainForm().getButton, Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<QFileDialog*>(top)) && dialog->isVisible())
                    return true;
            return false;
        },
        5.0));
    EXPECT_EQ(W().operationsRunning, 1) << "GET awaits the choice";
    EXPECT_EQ(Status(), "before");
    dialog->reject();
    ASSERT_TRUE(WaitForOperations(5.0));
    EXPECT_EQ(Status(), "Parameter not read from file!");
}

QCoro::Task<> AskInto(std::optional<bool>* answer) {
    *answer = co_await W().popups.confirm("ATTENTION", "Replace the file?");
}

// The real yes/no question: the operation that asked hears the button pressed, and the box goes once the
// answer has been read instead of staying in the window for as long as it lives.
TEST_F(ParameterControls, QuestionIsAnsweredAndItsBoxGoesAfterwards) {
    StartTool({}, false);
    W().popups.setResponder({});
    std::optional<bool> answer;
    StartOperation(W(), AskInto(&answer));
    QPointer<QMessageBox> box;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible())
                    box = b;
            return !box.isNull();
        },
        5.0));
    EXPECT_FALSE(answer.has_value());
    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitForOperations(5.0));
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_TRUE(PumpUntil([&] { return box.isNull(); }, 2.0)) << "the answered box is still there";
}

TEST_F(ParameterControls, SendAndGetThroughTheSensorsMemories) {
    StartTool({"--param", "both:0:1=0"}); // Power-Mode 0: the power slider is the user's input
    ASSERT_FALSE(tk::IsCtrlDimmed(SignalForm().powerSlider));
    Enter(SignalForm().powerSlider, 800);
    Click(MainForm().eepromButton);
    sim_->markLog();
    Send();
    EXPECT_EQ(Status(), "Read back: the sensor holds what was sent - Line Ok!");
    auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 6u)
        << "both EEPROM frames read for the comparison, both written, both read back";
    EXPECT_EQ(frames[2][3], frame::CMD_WRITE_EEPROM);
    EXPECT_EQ(frames[3][3], frame::CMD_WRITE_EEPROM);
    EXPECT_EQ(frames[2][6] * 256 + frames[2][7], 800);

    Enter(SignalForm().powerSlider, 100);
    EditParameters([&](params::ParameterSet& s) { s.para0.power = 100; });
    sim_->markLog();
    Get();
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerSlider), 800);
    frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 3u) << "dummy frame, then both frames from EEPROM";
    EXPECT_EQ(frames[0][3], 0x00);
    EXPECT_EQ(frames[1][3], 0x04);
    EXPECT_EQ(frames[2][5], 0x01);
}

TEST_F(ParameterControls, GetOnALineWithStrayBytesTakesNothing) {
    StartTool({"--param", "ram:0:6=700"});
    // Taken before the disturbance, so a reply accepted with shifted bytes would show up as a
    // difference in the set or in the teach input.
    const auto before = BothFrames();
    const int teachShown = tk::GetCtrlInt(SignalForm().teachValueInput);
    // A stray byte in front of every answer shifts each reply by half a word: neither the sync word nor the
    // command's echo stands where a reply carries them.
    ASSERT_TRUE(sim_->control("garbage 1"));
    Get();
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    EXPECT_EQ(BothFrames(), before);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().teachValueInput), teachShown);

    // The same GET succeeds once the stray bytes stop, so the failed attempt has left the line
    // usable.
    ASSERT_TRUE(sim_->control("garbage 0"));
    Get();
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");
}

TEST_F(ParameterControls, SlopeFieldCannotHoldASlopeBeyond32Bits) {
    StartTool({}, false);
    Enter(CalibrationForm().slopeInput, 5000000.0);
    ASSERT_TRUE(CollectParameters(W()));
    EXPECT_EQ(W().sensor.params().para1.umSlope, 0xFFFFFFFFu) << "the field holds the whole 32-bit range";
}

// After SEND the frames are read back from the memory written and compared word for word: the StatusLine
// says that the sensor holds what was sent or, in red until the next text, which fields it holds otherwise
// or that the read-back had no answer. A write without an answer reads nothing back. SEND to the EEPROM
// reads the EEPROM for its comparison first (the fixture's responder answers WRITE).
struct ReadBackCase {
    const char* name;
    std::vector<std::string> simArgs;
    std::string control; // given to the simulator once the tool has identified it
    bool eeprom;
    const char* status;
    bool red;
    std::vector<int> commands; // the frames received after SEND's press
};
void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

class SendReadBack : public ParameterControls, public testing::WithParamInterface<ReadBackCase> {};

TEST_P(SendReadBack, SaysWhatTheSensorHolds) {
    const ReadBackCase& c = GetParam();
    replyTimeout_ = kShortTimeout;
    std::vector<std::string> args = {"--param", "both:0:1=0"}; // Power-Mode 0: the power slider is an input
    args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
    StartTool(args);
    if (!c.control.empty()) {
        ASSERT_TRUE(sim_->control(c.control));
    }
    Enter(SignalForm().powerSlider, 800);
    Type(EvaluationForm().upperToleranceInput, 90);
    if (c.eeprom)
        Click(MainForm().eepromButton);
    sim_->markLog();
    Send();
    ASSERT_TRUE(WaitForOperations());
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(tk::GetCtrlTextColor(MainForm().statusLine) != 0, c.red);
    std::vector<int> commands;
    for (const auto& f : sim_->receivedFrames())
        commands.push_back(f[3]);
    EXPECT_EQ(commands, c.commands);
    // The next text is shown in the StatusLine's own colour.
    ASSERT_TRUE(sim_->control("ignore-command -1"));
    Click(MainForm().ramButton);
    Get();
    EXPECT_EQ(tk::GetCtrlTextColor(MainForm().statusLine), 0u);
}

constexpr int kWriteRam = frame::CMD_WRITE_RAM, kReadRam = frame::CMD_READ_RAM;
constexpr int kWriteEeprom = frame::CMD_WRITE_EEPROM, kReadEeprom = frame::CMD_READ_EEPROM;
const char* const kHeldAsSent = "Read back: the sensor holds what was sent - Line Ok!";

INSTANTIATE_TEST_SUITE_P(
    Cases, SendReadBack,
    testing::Values(
        ReadBackCase{
            "heldAsSent", {}, "", false, kHeldAsSent, false, {kWriteRam, kWriteRam, kReadRam, kReadRam}},
        ReadBackCase{"eepromHeldAsSent",
                     {},
                     "",
                     true,
                     kHeldAsSent,
                     false,
                     {kReadEeprom, kReadEeprom, kWriteEeprom, kWriteEeprom, kReadEeprom, kReadEeprom}},
        ReadBackCase{"keptItsOwnValues",
                     {"--discard-writes"},
                     "",
                     true,
                     "Read back: the sensor holds other values for Power, Tol. upper [pixel]",
                     true,
                     {kReadEeprom, kReadEeprom, kWriteEeprom, kWriteEeprom, kReadEeprom, kReadEeprom}},
        ReadBackCase{"readBackNotAnswered",
                     {},
                     "ignore-command 2",
                     false,
                     "Read back: no answer - what the sensor holds is not known!",
                     true,
                     {kWriteRam, kWriteRam, kReadRam, kReadRam}},
        ReadBackCase{"writeNotAnswered",
                     {},
                     "ignore-command 1",
                     false,
                     "Timeout-RS-232...",
                     false,
                     {kWriteRam, kWriteRam}},
        ReadBackCase{"compareReadNotAnswered",
                     {},
                     "ignore-command 4",
                     true,
                     "No answer reading the EEPROM for the compare - nothing written!",
                     true,
                     {kReadEeprom, kReadEeprom}}),
    [](const testing::TestParamInfo<ReadBackCase>& param) { return std::string(param.param.name); });

// SEND to the EEPROM shows what would change before it writes: one row per field that differs, by the name
// and in the unit the page shows, and the count of the others; CANCEL writes nothing, and a set the EEPROM
// holds already offers no write.
TEST_F(ParameterControls, SendToTheEepromComparesFirstAndWritesOnlyOnWrite) {
    StartTool(); // RAM and EEPROM start alike
    Click(MainForm().eepromButton);
    Type(EvaluationForm().upperToleranceInput, 90);
    QWidget* evalMode = EvaluationForm().evaluationModeSelector;
    const std::string held = tk::GetCtrlString(evalMode);
    Choose(evalMode, tk::GetCtrlInt(evalMode) == 1 ? 2 : 1);
    const std::string evalModeShown = tk::GetCtrlString(evalMode);

    popupAnswer_ = 0; // CANCEL
    W().popups.clearShown();
    sim_->markLog();
    Send();
    ASSERT_TRUE(WaitForOperations());
    ASSERT_EQ(W().popups.shown().size(), 1u);
    const tk::PopupRequest& compare = W().popups.shown().back();
    EXPECT_EQ(compare.kind, tk::POPUP_COMPARE);
    EXPECT_EQ(compare.title, "COMPARE BEFORE WRITING THE EEPROM");
    EXPECT_EQ(compare.text,
              "The sensor's EEPROM holds other values than those to be written in these fields:\n"
              "Evaluation mode: " +
                  held + " -> " + evalModeShown +
                  "\n"
                  "Tol. upper [pixel]: 100 -> 90\n" +
                  std::to_string(params::ParameterLimits().size() - 2) + " further fields unchanged.");
    EXPECT_TRUE(Writes().empty()) << "CANCEL writes nothing";
    EXPECT_EQ(Status(), "Nothing written to the EEPROM.");

    popupAnswer_ = 1; // WRITE
    sim_->markLog();
    Send();
    ASSERT_TRUE(WaitForOperations());
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    std::uint16_t words[16] = {};
    for (int k = 0; k < 15; ++k) // the data words follow sync, command and argument
        words[k] = frame::WordAt(writes[0].data(), 3 + k);
    params::ParameterSet written;
    params::UnpackFrame(written, 0, words);
    EXPECT_EQ(written.para0.upperTolerance, 90) << "what the pages showed";
    EXPECT_EQ(Status(), "Read back: the sensor holds what was sent - Line Ok!");
    // Before the write, what the EEPROM held went into a backup beside the (portable) program.
    const QStringList backups =
        QDir(QString::fromStdString(ProgramDir() + "/backups")).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    const std::string backup = ProgramDir() + "/backups/" + backups[0].toStdString();
    EXPECT_TRUE(backups[0].endsWith("_eeprom.ini")) << backups[0].toStdString();
    params::ParameterSet backedUp;
    ASSERT_TRUE(params::LoadParameterFile(backedUp, backup, 1024).has_value());
    EXPECT_EQ(backedUp.para0.upperTolerance, 100) << "the EEPROM's value before the write";
    const auto source = params::LoadParameterFileSource(backup);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->memory, std::optional<std::string>("EEPROM"));

    // Now the EEPROM holds the set: nothing differs, nothing is written.
    W().popups.clearShown();
    sim_->markLog();
    Send();
    ASSERT_TRUE(WaitForOperations());
    ASSERT_EQ(W().popups.shown().size(), 1u);
    EXPECT_EQ(W().popups.shown().back().text,
              "The sensor's EEPROM holds these values already: there is nothing to write.");
    EXPECT_TRUE(Writes().empty());
}

// A backup that cannot be saved stops the write, with the reason in a message and on the StatusLine.
TEST_F(ParameterControls, AnEepromBackupThatCannotBeSavedStopsTheWrite) {
    StartTool();
    std::ofstream(ProgramDir() + "/backups") << "a file where the folder would be";
    Click(MainForm().eepromButton);
    Type(EvaluationForm().upperToleranceInput, 90);
    W().popups.clearShown();
    sim_->markLog();
    Send();
    ASSERT_TRUE(WaitForOperations());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Status(), "Nothing written: the EEPROM backup could not be saved!");
    ASSERT_EQ(W().popups.shown().size(), 2u) << "the comparison, then the message";
    EXPECT_EQ(W().popups.shown()[1].kind, tk::POPUP_MESSAGE);
    EXPECT_NE(W().popups.shown()[1].text.find(ProgramDir() + "/backups"), std::string::npos)
        << W().popups.shown()[1].text;
}

// The comparison open on the screen writes nothing, and a port lost meanwhile closes it with the loss shown
// once.
TEST_F(ParameterControls, ALostPortClosesTheOpenComparison) {
    StartTool();
    Click(MainForm().eepromButton);
    Type(EvaluationForm().upperToleranceInput, 90);
    W().popups.setResponder({}); // the real dialog
    sim_->markLog();
    QTest::mouseClick(MainForm().sendButton, Qt::LeftButton);
    QPointer<QDialog> dialog;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(top);
                    d && d->isVisible() && d->findChild<QTableWidget*>())
                    dialog = d;
            return !dialog.isNull();
        },
        5.0));
    Pump(0.3);
    EXPECT_TRUE(Writes().empty()) << "nothing written while it is open";
    sim_.reset(); // the device goes
    EXPECT_TRUE(PumpUntil([&] { return dialog.isNull() || !dialog->isVisible(); }, 3.0));
    ASSERT_TRUE(WaitForOperations(5.0));
    EXPECT_EQ(Status(), "Unknown I/0 error");
}

// What the page shows beside a control: its caption, or its own text (a check box).
QString CaptionOf(const QWidget* control) {
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

// The title of the group a control lies in, if any.
QString GroupOf(const QWidget* control) {
    for (const QWidget* p = control->parentWidget(); p; p = p->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(p))
            return group->title();
    return {};
}

// A field's name as the page shows it: the caption beside its control, a caption two controls share
// ("Mode") with the group it stands in, a check box by its own text; a field without a control by its key.
std::string CaptionName(Window& w, const params::FieldDifference& d) {
    const FieldBinding* binding = FindBinding(d.field);
    const QWidget* control = binding ? binding->control(w) : nullptr;
    const QString caption = control ? CaptionOf(control) : QString();
    if (caption.isEmpty())
        return d.key;
    // A caption two controls share ("Mode") is told apart by the group it stands in.
    for (const FieldBinding& other : ParameterBindings()) {
        const QWidget* otherControl = other.control(w);
        if (otherControl && otherControl != control && CaptionOf(otherControl) == caption &&
            !GroupOf(control).isEmpty())
            return (GroupOf(control) + ": " + caption).toStdString();
    }
    return caption.toStdString();
}

// Every field the comparison names is told apart from the others: by its caption, a shared caption by its
// group, a check box by its own text, a field without a control by its name in parameter files.
TEST_F(ParameterControls, TheComparisonNamesEveryFieldApart) {
    StartTool({}, false);
    std::map<std::string, std::string> keyOfName;
    for (const params::FieldLimits& row : params::ParameterLimits()) {
        const std::string name = params::ShownFieldName(row.key);
        EXPECT_FALSE(name.empty()) << row.key;
        const auto [at, added] = keyOfName.emplace(name, row.key);
        EXPECT_TRUE(added) << "\"" << name << "\" names both " << at->second << " and " << row.key;
    }
    // The comparison and korva-cli name each field as the pages do.
    for (const params::FieldLimits& row : params::ParameterLimits()) {
        params::FieldDifference d;
        d.key = row.key;
        d.field = row.field;
        EXPECT_EQ(params::ShownFieldName(row.key), CaptionName(W(), d)) << row.key;
    }
    EXPECT_EQ(params::ShownFieldName("Analog-Out-Mode"), "Analog output: Mode");
}

// A set loaded from a parameter file is compared with the sensor's EEPROM naming the file and the source
// its section gives, with a warning when that is another model; a file without the section is named alone.
TEST_F(ParameterControls, TheComparisonNamesTheFileThePagesCameFromAndWarnsOfAnotherModel) {
    struct Case {
        const char* name;
        std::optional<std::string> model; // the file's source model; none: no source section
        std::string expectedLines;
    };
    const Case cases[] = {
        {"anotherModel", "KORVA-QZ-E6",
         "The values to be written were loaded from file.ini (KORVA-QZ-E6, EEPROM).\n"
         "Attention: the file comes from another model: KORVA-QZ-E6 (the sensor: KORVA-QZ-B4-PUL2)\n"},
        {"sameModel", "KORVA-QZ-B4-PUL2",
         "The values to be written were loaded from file.ini (KORVA-QZ-B4-PUL2, EEPROM).\n"},
        {"noSource", std::nullopt, "The values to be written were loaded from file.ini.\n"},
    };
    StartTool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params::ParameterSet set = W().sensor.params();
        set.para0.upperTolerance = 77;
        const std::string path = FilePath("file.ini");
        params::ParameterFileSource source;
        if (c.model) {
            source.model = c.model;
            source.memory = "EEPROM";
        }
        ASSERT_TRUE(params::SaveParameterFile(set, source, path));
        Click(MainForm().fileButton);
        chosenFile_ = path;
        Get();
        ASSERT_EQ(W().sensor.params().para0.upperTolerance, 77);
        Click(MainForm().eepromButton);
        popupAnswer_ = 0; // CANCEL: only the comparison is looked at
        W().popups.clearShown();
        Send();
        ASSERT_TRUE(WaitForOperations());
        ASSERT_FALSE(W().popups.shown().empty());
        const std::string& text = W().popups.shown().back().text;
        EXPECT_EQ(text.substr(0, c.expectedLines.size()), c.expectedLines) << text;
    }
    // A set read from the sensor is no file's any more.
    Click(MainForm().ramButton);
    Get();
    EXPECT_TRUE(W().params.pagesFile.empty());
}

} // namespace

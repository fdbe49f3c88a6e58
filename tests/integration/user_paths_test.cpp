// Where the settings file and the recorder file go: beside a portable program (the build tree, or a copy with
// the portable marker), in the user's folders for an installed program, whether or not its folder is
// writable; and a settings file that cannot be written is reported.
#include "support/tool_fixture.h"

#include "gui/shell/settings.h"
#include "gui/shell/shell.h"
#include "gui/shell/window_closing.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"
#include "gui/window/user_paths.h"
#include "support/reference_link/link_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include <sys/stat.h>

namespace {

// A home of its own for each test: $HOME and $XDG_CONFIG_HOME point into a temporary folder.
class UserPaths : public ToolFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    }
    void TearDown() override {
        ToolFixture::TearDown();
        chmod(ProgramDir().c_str(), 0755);
        qputenv("HOME", oldHome_);
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", oldConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    void MakeProgramDirReadOnly() { ASSERT_EQ(chmod(ProgramDir().c_str(), 0555), 0); }
    std::string Home() const { return home_.path().toStdString(); }
    std::string ConfigIni() const { return Home() + "/config/KORVA-QZ-Vador/QZ-Vador.ini"; }

    QTemporaryDir home_;
    QByteArray oldHome_, oldConfig_;
    bool hadConfig_ = false;
};

enum class Where { Beside, Config, Documents, Home };

struct PathCase {
    const char* name;
    bool marker;          // the portable marker lies beside the program
    bool readOnly;        // the program folder has no write permission
    bool settingsBeside;  // a QZ-Vador.ini lies beside the program
    bool documentsFolder; // the user has a documents folder
    Where settings;
    Where recorder;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class UserPathCases : public UserPaths, public testing::WithParamInterface<PathCase> {};

TEST_P(UserPathCases, SettingsAndRecorderFilesFollowTheKindOfProgram) {
    const PathCase& c = GetParam();
    portable_ = false; // the marker is laid here, before the folder may become read-only
    if (c.marker)
        std::ofstream(ProgramDir() + "/" + kPortableMarker) << "";
    if (c.settingsBeside)
        std::ofstream(SettingsPath(), std::ios::binary) << "[CONNECTION]\r\nCOM Port = 9\r\n";
    if (c.documentsFolder) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Home() + "/Documents")));
    }
    if (c.readOnly)
        MakeProgramDirReadOnly();

    LoadOnly();
    auto expected = [&](Where where, const std::string& file) {
        switch (where) {
        case Where::Beside:
            return ProgramDir() + "/" + file;
        case Where::Config:
            return Home() + "/config/KORVA-QZ-Vador/" + file;
        case Where::Documents:
            return Home() + "/Documents/" + file;
        case Where::Home:
            break;
        }
        return Home() + "/" + file;
    };
    EXPECT_EQ(W().shell.settingsPath, expected(c.settings, "QZ-Vador.ini"));
    EXPECT_EQ(W().shell.recorderFilePath, expected(c.recorder, "RECORD.DAT"));
    EXPECT_EQ(tk::GetCtrlString(RecorderForm().fileNameBox), W().shell.recorderFilePath);
    // A file beside an installed program (left there by a run as administrator) is not the user's.
    if (c.settingsBeside) {
        EXPECT_EQ(W().sensor.portNumber(), c.settings == Where::Beside ? 9 : 1);
    }

    // A save is kept where the next start reads it, or reported: never dropped without a word.
    W().popups.clearShown();
    tk::SetCtrlInt(ConnectionForm().portNumberInput, 7);
    Await(SaveSettings(W(), W().shell.settingsPath));
    const bool saved = ReadAll(W().shell.settingsPath).find("COM Port = 7\r\n") != std::string::npos;
    EXPECT_EQ(W().popups.shown().size(), saved ? 0u : 1u);
    if (c.settings != Where::Beside && c.settingsBeside) {
        EXPECT_EQ(ReadAll(SettingsPath()), "[CONNECTION]\r\nCOM Port = 9\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserPathCases,
    testing::Values(PathCase{"buildTree", true, false, false, true, Where::Beside, Where::Beside},
                    PathCase{"buildTreeWithSettings", true, false, true, true, Where::Beside, Where::Beside},
                    PathCase{"portableReadOnly", true, true, true, true, Where::Beside, Where::Beside},
                    PathCase{"installedWritable", false, false, false, true, Where::Config, Where::Documents},
                    PathCase{"installedWritableWithSettingsBeside", false, false, true, true, Where::Config,
                             Where::Documents},
                    PathCase{"installedReadOnly", false, true, false, true, Where::Config, Where::Documents},
                    PathCase{"installedReadOnlyWithSettingsBeside", false, true, true, true, Where::Config,
                             Where::Documents},
                    PathCase{"installedWithoutDocumentsFolder", false, true, false, false, Where::Config,
                             Where::Home}),
    [](const testing::TestParamInfo<PathCase>& tested) { return std::string(tested.param.name); });

TEST_F(UserPaths, InstalledProgramKeepsTheSettingsInTheConfigFolderAcrossRuns) {
    portable_ = false;
    LoadOnly();
    tk::SetCtrlInt(ConnectionForm().portNumberInput, 7);
    tk::SetCtrlInt(ConnectionForm().baudRateSelector, 3);
    Await(SaveSettings(W(), W().shell.settingsPath)); // creates the configuration folder
    EXPECT_NE(ReadAll(ConfigIni()).find("COM Port = 7\r\n"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(SettingsPath())));

    ShutdownApplication(W());
    started_ = false;
    LoadOnly();
    EXPECT_EQ(W().shell.settingsPath, ConfigIni());
    EXPECT_EQ(W().sensor.portNumber(), 7);
    EXPECT_EQ(W().sensor.baudIndex(), 3);
}

// A settings file that cannot be written (here a folder stands at its path, which stops the administrator
// too) is reported once, at the first save, however often the tool saves afterwards.
TEST_F(UserPaths, ASettingsFileThatCannotBeWrittenIsReportedOnce) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SettingsPath())));
    LoadOnly();
    W().popups.clearShown();
    Await(SaveSettings(W(), W().shell.settingsPath));
    Await(SaveSettings(W(), W().shell.settingsPath));
    const auto& popups = W().popups.shown();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, tk::POPUP_MESSAGE);
    EXPECT_NE(popups[0].text.find(SettingsPath()), std::string::npos) << popups[0].text;
}

// Closing with a settings file that cannot be written: the message waits for its OK, and only then do the
// port close and the program end.
TEST_F(UserPaths, TheMessageAtCloseWaitsForItsOk) {
    StartTool();
    W().shell.settingsPath = ProgramDir() + "/unwritable";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(W().shell.settingsPath)));
    W().popups.setResponder({}); // the real box
    CloseMainWindow(W());
    QMessageBox* const box = AwaitMessageBox();
    ASSERT_NE(box, nullptr);
    Pump(0.5);
    EXPECT_TRUE(box->isVisible());
    EXPECT_NE(box->text().toStdString().find(W().shell.settingsPath), std::string::npos);
    EXPECT_NE(W().sensor.line().openLink(), nullptr) << "the port closed behind the box";
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(WaitForOperations());
    EXPECT_EQ(W().sensor.line().openLink(), nullptr);
}

TEST_F(UserPaths, FileDialogsOfAnInstalledProgramStartInTheDocumentsFolder) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Home() + "/Documents")));
    portable_ = false;
    // The installed program reads its port map from the configuration folder.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Home() + "/config/KORVA-QZ-Vador")));
    std::ofstream(ConfigIni(), std::ios::binary) << "[PORTS]\r\nCOM1 = /dev/korva-test-no-device\r\n";
    StartTool({}, false);
    W().popups.clearShown();
    tk::DisplayPanel(W().shell.recorderPanel);
    QTest::mouseClick(RecorderForm().fileButton,
                      Qt::LeftButton); // FILE...
    QTest::mouseClick(MainForm().fileButton, Qt::LeftButton);
    ClickAndWait(MainForm().sendButton); // parameter file
    const auto& popups = W().popups.shown();
    ASSERT_EQ(popups.size(), 2u);
    for (const tk::PopupRequest& p : popups) {
        EXPECT_EQ(p.kind, tk::POPUP_FILE_SELECT);
        EXPECT_EQ(p.directory, Home() + "/Documents") << p.title;
    }
}

// The parameter-file dialogs of GET and SEND open where the user last chose a file, for either of them; a
// cancelled dialog leaves that folder.
TEST_F(UserPaths, ParameterFileDialogsOpenInTheFolderLastUsed) {
    const std::string elsewhere = Home() + "/parameters";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere)));
    StartTool({}, false);
    QTest::mouseClick(MainForm().fileButton, Qt::LeftButton);
    auto click = [](QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); };
    W().popups.clearShown();
    chosenFile_ = elsewhere + "/line-a.ini";
    click(MainForm().sendButton);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(chosenFile_)));
    chosenFile_.clear(); // the user cancels the next dialogs
    click(MainForm().getButton);
    click(MainForm().sendButton);
    std::vector<std::string> folders;
    for (const tk::PopupRequest& p : W().popups.shown())
        if (p.kind == tk::POPUP_FILE_SELECT)
            folders.push_back(p.directory);
    EXPECT_EQ(folders, (std::vector<std::string>{ProgramDir(), elsewhere, elsewhere}));
}

} // namespace

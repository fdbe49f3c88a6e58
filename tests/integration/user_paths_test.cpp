// Where the settings file and the recorder file go: beside a portable program, in the user's folders when
// the program's folder is read-only (an installed program), and a settings file beside the program wins.
#include "support/tool_fixture.h"

#include "app/settings.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "app/toolkit.h"
#include "app/user_paths.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    bool readOnly;
    bool settingsBeside;
    bool documentsFolder;
    Where settings;
    Where recorder;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class UserPathCases : public UserPaths, public testing::WithParamInterface<PathCase> {};

TEST_P(UserPathCases, SettingsAndRecorderFilesGoWhereTheUserCanWrite) {
    const PathCase& c = GetParam();
    if (c.settingsBeside) {
        QFile f(QString::fromStdString(SettingsPath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CONNECTION]\r\nCOM Port = 9\r\n");
    }
    if (c.documentsFolder) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Home() + "/Documents")));
    }
    if (c.readOnly)
        MakeProgramDirReadOnly();
    EXPECT_EQ(IsDirectoryWritable(ProgramDir()), !c.readOnly);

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
    EXPECT_EQ(gShell.settingsPath, expected(c.settings, "QZ-Vador.ini"));
    EXPECT_EQ(gShell.recorderFilePath, expected(c.recorder, "RECORD.DAT"));
    EXPECT_EQ(tk::GetCtrlString(gShell.recorderPanel, RECPANEL_FileName), gShell.recorderFilePath);
    if (c.settingsBeside) {
        EXPECT_EQ(gLink.portNumber, 9); // the file beside the program was read
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserPathCases,
    testing::Values(
        PathCase{"portable", false, false, true, Where::Beside, Where::Beside},
        PathCase{"portableWithSettings", false, true, true, Where::Beside, Where::Beside},
        PathCase{"installed", true, false, true, Where::Config, Where::Documents},
        PathCase{"installedWithoutDocumentsFolder", true, false, false, Where::Config, Where::Home},
        PathCase{"installedWithSettingsBeside", true, true, true, Where::Beside, Where::Documents}),
    [](const testing::TestParamInfo<PathCase>& tested) { return std::string(tested.param.name); });

TEST_F(UserPaths, ReadOnlyProgramFolderKeepsTheSettingsInTheConfigFolderAcrossRuns) {
    MakeProgramDirReadOnly();
    LoadOnly();
    tk::SetCtrlInt(gShell.connectPanel, CONNECTPANEL_NUMrs232comport, 7);
    tk::SetCtrlInt(gShell.connectPanel, CONNECTPANEL_DROPBaudRate, 3);
    SaveSettings(gShell.settingsPath); // creates the configuration folder
    EXPECT_NE(ReadAll(ConfigIni()).find("COM Port = 7\r\n"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(SettingsPath())));

    ShutdownApplication();
    started_ = false;
    LoadOnly();
    EXPECT_EQ(gShell.settingsPath, ConfigIni());
    EXPECT_EQ(gLink.portNumber, 7);
    EXPECT_EQ(gLink.baudIndex, 3);
}

TEST_F(UserPaths, FileDialogsOfAnInstalledProgramStartInTheDocumentsFolder) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Home() + "/Documents")));
    StartTool({}, false);
    MakeProgramDirReadOnly();
    tk::ClearPopupsShown();
    tk::DisplayPanel(gShell.recorderPanel);
    QTest::mouseClick(tk::CtrlWidget(gShell.recorderPanel, RECPANEL_PICBTNrecfile),
                      Qt::LeftButton); // FILE...
    QTest::mouseClick(tk::CtrlWidget(gShell.mainPanel, MAINPANEL_RBTFile), Qt::LeftButton);
    QTest::mouseClick(tk::CtrlWidget(gShell.mainPanel, MAINPANEL_BTNSend), Qt::LeftButton); // parameter file
    const auto& popups = tk::PopupsShown();
    ASSERT_EQ(popups.size(), 2u);
    for (const tk::PopupRequest& p : popups) {
        EXPECT_EQ(p.kind, tk::POPUP_FILE_SELECT);
        EXPECT_EQ(p.directory, Home() + "/Documents") << p.title;
    }
}

} // namespace

// State of the window's shell: its panels, texts and paths.
#pragma once
#include "gui/window/version.h"

#include <optional>
#include <string>

class QLabel;
class QWidget;

struct ShellState {
    // The panels as the toolkit pages, scales and shows them (their classes are the window's); null until
    // they are loaded and once they are discarded.
    QWidget* mainPanel = nullptr;
    QWidget* paraPanel1 = nullptr;
    QWidget* paraPanel2 = nullptr;
    QWidget* recorderPanel = nullptr;
    QWidget* calibPanel = nullptr;
    QWidget* connectPanel = nullptr;
    std::string statusText;
    std::string statusLine;     // what the main window's StatusLine shows
    bool statusWarning = false; // it shows a warning, in red
    std::string versionText = "Version " KORVA_VERSION;
    std::string buildDateText = "Build-Date: 24/May/13";
    std::string programName = "KORVA-QZ-Vador";
    QLabel* versionLabel = nullptr;
    // The sensor controls (RUN, VIDEO, SEND, GET, RESET, TEACH) are dimmed because no compatible sensor
    // is connected; the end of a live mode leaves them dimmed.
    bool sensorControlsDimmed = false;
    // The user action during which the device went away, once the loss is shown: its later texts (time-outs,
    // write errors of what was running) would replace the loss on the StatusLine, so they are held back.
    // None again as a port is opened.
    std::optional<unsigned> lossAction;
    // The control whose help text each help box shows (never dereferenced: only compared).
    const QWidget* helpOwner[3] = {};
    // Folder of the settings file and the data files of a portable program: the executable's unless the
    // creator of the window (a test) chose another before start-up.
    std::string programDir;
    std::string settingsPath;
    bool settingsSaveFailureShown = false; // a settings file that cannot be written is reported once a run
    std::string recorderFilePath;
};

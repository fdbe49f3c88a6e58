// Where the tool keeps its files. Beside the program when its folder is writable (a portable copy); an
// installed program's folder is not, so the settings go to the user's configuration folder and the data
// files to the user's documents folder. A settings file beside the program always wins.
#pragma once
#include <string>

// Directory of the executable; "" joins to the current directory.
std::string ProgramDirectory();
// Makes ProgramDirectory() return `directory` (tests keep their settings files apart); "" restores it.
void SetProgramDirectoryOverride(const std::string& directory);
std::string JoinPath(const std::string& directory, const std::string& file);

// True when the folder exists and its permissions let this user create files in it. Decided from the
// permission bits, so a folder without write permission counts as read-only for the administrator too.
bool IsDirectoryWritable(const std::string& directory);

// Folder of the settings file when it cannot lie beside the program: $XDG_CONFIG_HOME/KORVA-QZ-Vador
// (~/.config/KORVA-QZ-Vador when the variable is not set).
std::string UserConfigDirectory();
// Folder of data files when they cannot lie beside the program: the user's documents folder, or the home
// folder when there is none.
std::string UserDocumentsDirectory();

// Path of the settings file "QZ-Vador.ini" for a program in `programDir`.
std::string SettingsFilePath(const std::string& programDir);
// Folder where the tool's files (recorder files, parameter files) go by default: the program's folder when it
// is writable, else the user's documents folder.
std::string DefaultDataDirectory();
// Default path of a data file the tool writes (the recorder file): `fileName` beside the program, or in the
// user's documents folder when the program's folder is not writable.
std::string DefaultDataPath(const std::string& fileName);

// Where the tool keeps its files. An installed program keeps them per user, whoever runs it: the settings
// in the user's configuration folder, the data files in the user's documents folder. Only a program whose
// folder holds the marker file "QZ-Vador.portable" (the build tree, or a copy made portable on purpose)
// keeps them beside itself.
#pragma once
#include "model/user_folders.h"

#include <string>

struct Window;

// Directory of the executable; "" joins to the current directory.
std::string ProgramDirectory();
std::string JoinPath(const std::string& directory, const std::string& file);

// The marker file of a portable program, and whether `programDir` holds it: the model's, which korva-cli
// shares.
using model::IsPortableProgram;
using model::kPortableMarker;

// Folder of an installed program's settings file: $XDG_CONFIG_HOME/KORVA-QZ-Vador
// (~/.config/KORVA-QZ-Vador when the variable is not set).
std::string UserConfigDirectory();
// Folder of an installed program's data files: the user's documents folder, or the home folder when there
// is none.
std::string UserDocumentsDirectory();

// Path of the settings file "QZ-Vador.ini" for a program in `programDir`: beside a portable program, else in
// the user's configuration folder. Whether the program's folder is writable plays no part.
std::string SettingsFilePath(const std::string& programDir);
// Folder where the tool's files (recorder files, parameter files) go by default: the program's folder for a
// portable program, else the user's documents folder.
std::string DefaultDataDirectory(Window& w);
// Default path of a data file the tool writes (the recorder file) in DefaultDataDirectory(w).
std::string DefaultDataPath(Window& w, const std::string& fileName);

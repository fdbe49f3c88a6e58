// The settings file (user_paths.h says where it lies): port, baud rate and the main window's geometry, plus
// the user's [PORTS] section that maps port numbers to serial devices and the [SERVICE] section with the
// service code.
#pragma once
#include <qcoro/qcorotask.h>

#include <string>

struct Window;

// Reads the settings file at `path` into the connection dialog, the link state and the main window's place;
// a missing file leaves port 1. Shows the parameter set afterwards.
void LoadSettings(Window& w, const std::string& path);
// Writes the settings file at `path`; the user's [PORTS] and [SERVICE] sections are kept. A file that cannot
// be written is reported in a message, the first time in a run, which the operation awaits.
QCoro::Task<> SaveSettings(Window& w, std::string path);

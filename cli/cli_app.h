// korva-cli as a whole: the command line, a batch of sensors served at the same time, Ctrl-C.
#pragma once

namespace cli {

// Runs korva-cli with the process's arguments and returns its exit code. Creates the QCoreApplication.
int RunCli(int argc, char** argv);

} // namespace cli

// The exit codes of korva-cli, as its --help and man page list them.
#pragma once

namespace cli {

enum ExitCode : int {
    kSuccess = 0,
    kDifferences = 1, // diff found differences, or a write did not read back as sent
    kUsage = 2,       // the command line or a manifest line is wrong
    kNoAnswer = 3,    // the port cannot be used, the sensor does not answer, or the device went away
    kRefused = 4,     // the sensor answers, but the tool does not work with it
    kFileError = 5,   // a file cannot be read or written, or is read only in part
    kInterrupted =
        6, // record ended by Ctrl-C (or SIGTERM) before its planned samples; the file holds those kept
};

} // namespace cli

/*
 * Builds the status texts that need a value filled in.
 */
#include "core/status_texts.h"

std::string NoAccessHint(const std::string& group) {
    // `$USER` stays literal here: the shell expands it when the user runs the command.
    return "No access: add your user to the group " + group + " (sudo usermod -aG " + group +
           " $USER), then log out and in again.";
}

std::string SettingsNotWrittenText(const std::string& path) {
    return "The settings file " + path + " cannot be written: port, baud rate and window place are not kept.";
}

std::string RecorderActiveText(std::int32_t samples) {
    return "Data-Recorder active!   Sample: " + std::to_string(samples);
}

// The main window's StatusLine and the StatusText buffer that operations compose their messages in.
#pragma once
#include "core/status_texts.h"

#include <string>

struct Window;

// Where a text that an operation reports is meant to appear: straight on the main status line (the status
// text is kept), as the new status text shown on the main status line, or as the new status text shown on
// both status lines (main window and connection dialog).
enum class Notice { Line, Text, TextBoth };

constexpr std::size_t kStatusTextSize = 72;
// What SEND and GET with the sensor as their memory say while no port is open or the device has gone.
constexpr const char* kNoSensorText = Text(Msg::NoSensor);

// Writes a text directly on the StatusLine.
void ShowStatusLine(Window& w, const std::string& text);
// Writes a warning on the StatusLine, in red, until the next text replaces it.
void ShowStatusWarning(Window& w, const std::string& text);
// What the StatusLine shows.
const std::string& StatusLineText(Window& w);
// StatusText holds at most 72 characters; longer texts are cut.
void SetStatusText(Window& w, const std::string& text);
const std::string& StatusText(Window& w);
// Shows StatusText on the StatusLine.
void ShowStatusText(Window& w);
// Shows StatusText on the StatusLine and on the connection dialog's status line.
void ShowStatusTextBoth(Window& w);
// Shows a text the link reports where it asks for it.
void ShowLinkNotice(Window& w, Notice where, const std::string& text);

// The main window's StatusLine and the StatusText buffer that operations compose their messages in.
#pragma once
#include "core/status_texts.h"
#include "link/link_state.h"

#include <string>

constexpr std::size_t kStatusTextSize = 72;
// What SEND and GET with the sensor as their memory say while no port is open or the device has gone.
constexpr const char* kNoSensorText = Text(Msg::NoSensor);

// Writes a text directly on the StatusLine.
void ShowStatusLine(const std::string& text);
std::string StatusLineText();
// StatusText holds at most 72 characters; longer texts are cut.
void SetStatusText(const std::string& text);
const std::string& StatusText();
// Shows StatusText on the StatusLine.
void ShowStatusText();
// Shows StatusText on the StatusLine and on the connection dialog's status line.
void ShowStatusTextBoth();
// Shows a text the link reports where it asks for it.
void ShowLinkNotice(Notice where, const std::string& text);

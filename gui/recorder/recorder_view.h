// What a recording needs of the recorder page: the places that show the file,
// the state, the samples and the time. The page implements it; the recording knows no widgets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Window;

class RecorderView {
  public:
    // The file the next recording writes.
    virtual void showFile(const std::string& path) = 0;
    // The state box: its text, and its colours for a running, ended or failed recording.
    enum class BoxStyle { Running, Completed, Failed };
    virtual void showBox(const std::string& text) = 0;
    virtual void paintBox(BoxStyle style) = 0;
    virtual void showSampleCount(int samples) = 0;
    // The four duration fields, from a whole number of seconds.
    virtual void showDuration(std::int32_t seconds) = 0;
    // A recording starts: the fields that follow it show its start (the states of the page's controls are
    // the window's: ApplyRecordingControls).
    virtual void showRecordingStarted(const std::string& date, const std::string& time) = 0;

  protected:
    ~RecorderView() = default;
};

// The recorder page of `w`.
RecorderView& RecorderViewOf(Window& w);

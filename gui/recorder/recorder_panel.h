// The data recorder's page: the file a recording writes, the sensor's transfer mode, the timing of the
// samples, START and STOP, and what the running or last recording shows.
#pragma once
#include "core/control_rules.h"
#include "gui/recorder/recorder_view.h"
#include "ui_recorder_panel.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Window;

class RecorderPanel : public QWidget, public RecorderView {
    Q_OBJECT

  public:
    explicit RecorderPanel(Window& window);
    // Connects the user's actions on the panel's controls to their slots; the window calls it once every
    // panel is made.
    void wireUserActions();

    // The page's controls, for the window's code and tests.
    const Ui::RecorderPanel& form() const { return ui_; }
    // The controls that get help, key activation and a place in the keyboard order from the window.
    std::vector<QWidget*> controls() const;

    // The recording's view of the page.
    void showFile(const std::string& path) override;
    void showBox(const std::string& text) override;
    void paintBox(BoxStyle style) override;
    void showSampleCount(int samples) override;
    void showDuration(std::int32_t seconds) override;
    void showRecordingStarted(const std::string& date, const std::string& time) override;

    void showDate(const std::string& date);

  private:
    void sampleCountChanged(int sampleCount);
    void incrementChanged(double increment);
    void transferModeChosen();

    Window& window_;
    Ui::RecorderPanel ui_;
};

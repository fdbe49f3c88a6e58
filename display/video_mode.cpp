/*
 * Replaces the video graph's plots with two curves over shared x positions, so all three arrays
 * must hold `count` entries. VideoRefresh does nothing here.
 */
#include "video_mode.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "ui/panel_ids.h"

void VideoRefresh() {}

void PlotProfile(const std::uint16_t* profile, const std::uint16_t* line, const double* positions,
                 int count) {
    const int main = gShell.mainPanel;
    tk::DeleteGraphPlot(main, MAINPANEL_GRAPHVideo, -1);
    tk::PlotXYU16(main, MAINPANEL_GRAPHVideo, positions, profile, count, 0xFF0000);
    tk::PlotXYU16(main, MAINPANEL_GRAPHVideo, positions, line, count, 0x008000);
}

// Width calibration on the calibration page: activate (the sensor measures the reference object's width
// while run mode shows it), ACCEPT (width factor = nominal / measured), SAVE (both slopes to the sensor's
// RAM), EXIT (leave without storing, back to the first parameter page).
#pragma once

struct Window;

// The press of the step box or ACCEPT: a running loop ends first, and the release waits for that.
void StopRunningLoopForCalibration(Window& w);
// The releases: the step box switched, ACCEPT, SAVE and EXIT, each an operation of the window.
void StartStep1Changed(Window& w);
void StartAcceptObject(Window& w);
void StartSaveCalibrationValues(Window& w);
void StartDiscardCalibration(Window& w);

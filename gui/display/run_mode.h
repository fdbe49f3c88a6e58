// Run mode: run frames requested one after the other, each answer decoded and shown, until something asks
// the loop to stop.
#pragma once
#include "core/control_rules.h"

#include <qcoro/qcorotask.h>

struct Window;

// RUN's press: the dummy frame, after the answer still awaited from a former run; its release starts run
// mode.
void PressRun(Window& w);
void StartRunMode(Window& w);
// STOP's press ends what runs on the line (the dummy frame follows in RS-232-Mode 2); its release enables
// the start buttons again.
void StopOnPress(Window& w);
void StopOnRelease(Window& w);

// Run mode, started by RUN's release: it runs until STOP, a time-out or a lost device ends it.
QCoro::Task<> RunMode(Window& w);
// The dummy frame on the line, with its outcome on the StatusLine.
QCoro::Task<> SendDummyFrameOnLine(Window& w);
// Ends a live mode: stopLiveMode, the start buttons enabled again, the save-threshold button by the mode.
void RestoreIdleControls(Window& w);

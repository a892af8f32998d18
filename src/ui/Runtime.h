// The windowing runtime as the game code uses it.
#pragma once

#include "ui/Clock.h"
#include "ui/Control.h"
#include "ui/Desktop.h"
#include "ui/Menu.h"
#include "ui/Message.h"
#include "ui/Random.h"
#include "ui/Settings.h"
#include "ui/Sound.h"
#include "ui/Text.h"

// Prepares the runtime once a QApplication exists: Qt's own texts in
// Chinese, the quit watch.
void InitRuntime();
// Runs the event loop until MainWindow is gone. Only while it runs does the
// end of MainWindow ask the application to quit.
void RunEventLoop();
bool EventLoopRunning();

// Program entry and exit clean-up.
#pragma once

// Binds every handler to the designs, then loads MainWindow (whose creation
// builds the board). False when MainWindow could not be loaded.
bool InitProgram();
// The whole entry sequence: InitProgram, the event loop until MainWindow is
// gone, ExitCleanup. SIGTERM, SIGINT and SIGHUP end it as 退出 does. Returns
// the process's exit code: 0, or 128 + the number of the signal that ended it.
int StartProgram();
// Closes the audio device. Registered with atexit too, so it also runs when
// the process ends from inside the toolkit; safe to run more than once.
void ExitCleanup();

// Program entry and exit clean-up.
#pragma once

// Binds every handler to the designs, then loads MainWindow (whose creation
// builds the board). False when MainWindow could not be loaded.
bool InitProgram();
// The whole entry sequence: InitProgram, the event loop until MainWindow is
// gone, ExitCleanup. Returns the process's exit code.
int StartProgram();
void ExitCleanup();

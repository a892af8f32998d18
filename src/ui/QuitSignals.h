// SIGTERM, SIGINT and SIGHUP (a desktop logout, Ctrl+C, a closed terminal)
// as an ordinary event: the handler runs on the GUI thread the next time
// events are processed, so the program can leave by its own orderly way.
#pragma once

// Installs the signal handlers once a QApplication exists; a second call
// replaces the handler. A second signal, while the program is already
// leaving, ends the process at once with 128 + its number.
void OnQuitSignals(void (*handler)(int signal));

#include "app/Program.h"

#include "app/Wiring.h"
#include "board/GameState.h"
#include "ui/Runtime.h"

#include <QApplication>
#include <cstdlib>

bool InitProgram() {
    InitRuntime();
    game.firstOrigin = {};
    game.currentOrigin = {};
    game.swapDistance = {};
    game.swapStep = {};
    BindHandlers();
    return LoadWindow(Design::Main);
}

void ExitCleanup() {
    CloseSound();
}

int StartProgram() {
    std::atexit(ExitCleanup);
    if (!InitProgram()) return 0;
    RunEventLoop();
    // Windows destroyed during the last handlers are deleted now.
    ProcessPendingEvents();
    return 0;
}

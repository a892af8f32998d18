#include "app/Program.h"

#include "app/Commands.h"
#include "app/Wiring.h"
#include "board/Analysis.h"
#include "board/GameState.h"
#include "ui/QuitSignals.h"
#include "ui/Runtime.h"

#include <QApplication>
#include <QThread>
#include <cstdlib>

namespace {

int quitSignal = 0;

// A logout, Ctrl+C or kill leaves as 退出 does.
void OnQuitSignal(int signal) {
    quitSignal = signal;
    ExitProgram();
    // Before the event loop runs (the rules box of a first start) nothing
    // else ends the box's local loop.
    if (!EventLoopRunning()) QThread::currentThread()->exit();
}

}  // namespace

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
    StopAnalysisWorker();
    CloseSound();
}

int StartProgram() {
    // Also when Qt ends the process with exit() (the display went away).
    std::atexit(ExitCleanup);
    OnQuitSignals(&OnQuitSignal);
    if (InitProgram()) {
        RunEventLoop();
        // Windows destroyed during the last handlers are deleted now.
        ProcessPendingEvents();
    }
    ExitCleanup();
    return quitSignal ? 128 + quitSignal : 0;
}

// Where every bench of the game runs: a private settings store, offscreen
// and silent unless the caller's environment says otherwise. Build it before
// the QApplication; it keeps its temporary folders for the run.
#pragma once

#include "board/Board.h"
#include "ui/Settings.h"

#include <QTemporaryDir>

struct BenchEnvironment {
    QTemporaryDir config, runtime;

    BenchEnvironment() {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    }

    // The first-start flag set: no rules box. Once the QApplication exists.
    static void FirstStartDone() { WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone); }
};
